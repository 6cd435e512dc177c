// The minimiser's thread: runs the eight heuristics, best mode and exact
// mode on each function in turn (then, for all outputs of a PLA, best mode
// on the outputs together) and reports each stage as it ends, so the
// page stays responsive and a long exact run can be stopped (the page ends
// this worker and starts another).
'use strict';
importScripts('brevot.js');

let lib = null;
const ready = createBrevot().then((module) => {
  lib = module;
  postMessage({ type: 'ready' });
});

onmessage = (event) => ready.then(() => {
  if (event.data.op === 'run') run(event.data);
});

function run(request) {
  const { id, functions } = request;
  const stages = request.exact ? ['all', 'best', 'exact'] : ['all', 'best'];
  functions.forEach((f, index) => {
    for (const stage of stages) {
      postMessage({ type: 'progress', id, index, stage });
      const started = performance.now();
      const result = lib.minimise(f, stage, stage === 'exact' ? request.timeLimit : 0);
      const wall_ms = performance.now() - started;
      if (result.error) {
        postMessage({ type: 'error', id, index, error: result.error });
        return;
      }
      postMessage({ type: 'stage', id, index, stage, result, wall_ms });
    }
  });
  // All outputs of a PLA: then minimised together, rows shared between them.
  if (request.pla) {
    postMessage({ type: 'progress', id, index: 0, stage: 'shared' });
    const started = performance.now();
    const result = lib.minimise_pla(request.pla.text, request.pla.name, request.timeLimit);
    const wall_ms = performance.now() - started;
    if (result.error) postMessage({ type: 'error', id, index: 0, error: result.error });
    else postMessage({ type: 'shared', id, result, wall_ms });
  }
  postMessage({ type: 'done', id });
}
