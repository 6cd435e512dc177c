// The page: four ways to give a function, the minimisation in a worker
// (worker.js), and the results drawn with the library's own code (brevot.js,
// the library compiled to WebAssembly, loaded here too for the drawing, the
// sum of products, the PLA reader and writer).
'use strict';

const $ = (id) => document.getElementById(id);
const HEURISTICS = ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'];
const STAGES = ['all', 'best', 'exact', 'shared'];
const STAGE_NAMES = { all: 'the eight heuristics', best: 'best mode', exact: 'exact mode',
                      shared: 'all outputs together' };
const MAP_MAX_INPUTS = 6;
const TABLE_MAX_INPUTS = 8;
const VALUE_TEXT = ['0', '1', '-'];
const VALUE_WORDS = ['0', '1', "don't care"];

const state = {
  tab: 'map',
  values: new Map(),  // number of inputs -> Uint8Array of 0, 1, 2 (don't care) per minterm
  lib: null,          // the library on this thread (drawing, sum of products, PLAs)
  worker: null,
  workerReady: false,
  nextId: 1,
  run: null,          // the run in the worker: {id, stage, index, started}
  pending: null,      // a run asked for while another was going on
  result: null,       // {id, functions: [{name, n, names, on, dc, stages, error}], header, stopped}
  shown: 'exact',     // the cover shown: 'all', 'best', 'exact' or 'shared' (or the best there is)
  methodsOutput: 0,
  pla: null,          // the PLA last read from the PLA field
  plaName: 'pasted PLA',
};

// ---- Karnaugh map layout: the command line's (src/cli/kmap.hpp). Inputs in
// PLA order; the first n - 4 (for 5 and 6 inputs) choose the map, of the
// rest the first half runs down the rows, the other across the columns;
// every axis in Gray-code order.
const gray = (i) => i ^ (i >> 1);
function layout(n) {
  const mapVars = n > 4 ? n - 4 : 0;
  const rowVars = (n - mapVars) >> 1;
  const colVars = n - mapVars - rowVars;
  return { n, mapVars, rowVars, colVars, maps: 1 << mapVars, rows: 1 << rowVars, cols: 1 << colVars };
}
function code(i, k) {
  let s = '';
  for (let t = 0; t < k; ++t) s += (gray(i) >> (k - 1 - t)) & 1 ? '1' : '0';
  return s;
}
const mintermOf = (L, map, row, col) =>
  (gray(map) << (L.rowVars + L.colVars)) | (gray(row) << L.colVars) | gray(col);
// Minterm m as a cube: variable n - 1 (the first input) first.
const cubeOf = (m, n) => m.toString(2).padStart(n, '0');

function valuesFor(n) {
  if (!state.values.has(n)) state.values.set(n, new Uint8Array(1 << n));
  return state.values.get(n);
}

function defaultNames(n) {
  const names = [];
  for (let j = 0; j < n; ++j) names.push('x' + (n - 1 - j));
  return names;
}

// ---- messages beside fields

function setMessage(id, text) {
  const el = $(id);
  el.textContent = text || '';
  const field = document.querySelector('[aria-describedby~="' + id + '"]');
  if (field) field.setAttribute('aria-invalid', text ? 'true' : 'false');
}

// ---- the fields of the map and the truth table

function readInputs() {
  const text = $('inputs').value.trim();
  const n = Number(text);
  if (!/^\d+$/.test(text) || n < 1 || n > TABLE_MAX_INPUTS) {
    setMessage('inputs-msg', 'a whole number from 1 to ' + TABLE_MAX_INPUTS);
    return null;
  }
  if (state.tab === 'map' && n > MAP_MAX_INPUTS) {
    setMessage('inputs-msg', 'a Karnaugh map shows 1 to 6 inputs; the truth table takes up to 8');
    return null;
  }
  setMessage('inputs-msg', '');
  return n;
}

// The names typed for `n` inputs, the default ones when none are, or null
// (with a message) when they do not fit.
function readNames(n) {
  const names = $('names').value.split(/[\s,]+/).filter((s) => s.length > 0);
  $('names').placeholder = n ? defaultNames(n).join(' ') : '';
  if (names.length === 0) {
    setMessage('names-msg', '');
    return n ? defaultNames(n) : [];
  }
  if (n && names.length !== n) {
    setMessage('names-msg', n + ' names needed, ' + names.length + ' given');
    return null;
  }
  const seen = new Set();
  for (const name of names) {
    if (!/^[A-Za-z_][A-Za-z0-9_.\[\]]*$/.test(name)) {
      setMessage('names-msg', '"' + name + '" is not a name (letters, digits, _ . [ ], not starting with a digit)');
      return null;
    }
    if (seen.has(name)) {
      setMessage('names-msg', '"' + name + '" is given twice');
      return null;
    }
    seen.add(name);
  }
  setMessage('names-msg', '');
  return names;
}

// ---- the clickable map

function cellLabel(m, n, names, value) {
  const bits = cubeOf(m, n);
  const parts = names.map((name, j) => name + '=' + bits[j]);
  return parts.join(' ') + ': ' + VALUE_WORDS[value];
}

function buildMap() {
  const box = $('map');
  box.textContent = '';
  const n = readInputs();
  if (n === null) return;
  const names = readNames(n) || defaultNames(n);
  const L = layout(n);
  const values = valuesFor(n);
  for (let map = 0; map < L.maps; ++map) {
    const table = document.createElement('table');
    table.className = 'kmap';
    if (L.mapVars > 0) {
      const caption = document.createElement('caption');
      caption.textContent = names.slice(0, L.mapVars).join(' ') + ' = ' + code(map, L.mapVars);
      table.appendChild(caption);
    }
    const head = table.createTHead().insertRow();
    const corner = document.createElement('th');
    corner.className = 'corner';
    corner.textContent =
      names.slice(L.mapVars, L.mapVars + L.rowVars).join(' ') + ' \\ ' + names.slice(L.mapVars + L.rowVars).join(' ');
    head.appendChild(corner);
    for (let col = 0; col < L.cols; ++col) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = code(col, L.colVars);
      head.appendChild(th);
    }
    const body = table.createTBody();
    for (let row = 0; row < L.rows; ++row) {
      const tr = body.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = code(row, L.rowVars);
      tr.appendChild(th);
      for (let col = 0; col < L.cols; ++col) {
        const m = mintermOf(L, map, row, col);
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'cell';
        button.dataset.m = m;
        button.dataset.r = row;
        button.dataset.c = map * L.cols + col;
        tr.insertCell().appendChild(button);
      }
    }
    box.appendChild(table);
  }
  refreshCells();
}

function buildTable() {
  const table = $('truth-table');
  table.textContent = '';
  const n = Number($('inputs').value);
  if (!(n >= 1 && n <= TABLE_MAX_INPUTS)) return;
  const names = readNames(n) || defaultNames(n);
  const caption = document.createElement('caption');
  caption.className = 'visually-hidden';
  caption.textContent = 'Truth table of f';
  table.appendChild(caption);
  const head = table.createTHead().insertRow();
  for (const name of names.concat(['f'])) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (let m = 0; m < 1 << n; ++m) {
    const tr = body.insertRow();
    const bits = cubeOf(m, n);
    for (let j = 0; j < n; ++j) tr.insertCell().textContent = bits[j];
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'cell';
    button.dataset.m = m;
    button.dataset.r = m;
    button.dataset.c = 0;
    tr.insertCell().appendChild(button);
  }
  refreshCells();
}

function refreshCells() {
  const n = Number($('inputs').value);
  if (!(n >= 1 && n <= TABLE_MAX_INPUTS)) return;
  const values = valuesFor(n);
  const names = readNames(n) || defaultNames(n);
  for (const button of document.querySelectorAll('#map .cell, #truth-table .cell')) {
    const m = Number(button.dataset.m);
    if (m >= values.length) continue;
    const v = values[m];
    button.textContent = VALUE_TEXT[v];
    button.dataset.value = v;
    button.setAttribute('aria-label', cellLabel(m, n, names, v));
  }
}

function setCell(m, value) {
  const n = Number($('inputs').value);
  const values = valuesFor(n);
  values[m] = value;
  refreshCells();
  if ($('live').checked) scheduleLive();
}

function onCellKey(event, box) {
  const button = event.target.closest('.cell');
  if (!button) return;
  const m = Number(button.dataset.m);
  const keys = { '0': 0, '1': 1, '-': 2, d: 2, x: 2, X: 2 };
  if (event.key in keys) {
    setCell(m, keys[event.key]);
    event.preventDefault();
    return;
  }
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  const move = moves[event.key];
  if (!move) return;
  const r = Number(button.dataset.r) + move[0];
  const c = Number(button.dataset.c) + move[1];
  const next = box.querySelector('.cell[data-r="' + r + '"][data-c="' + c + '"]');
  if (next) next.focus();
  event.preventDefault();
}

for (const id of ['map', 'truth-table']) {
  const box = $(id);
  box.addEventListener('click', (event) => {
    const button = event.target.closest('.cell');
    if (!button) return;
    setCell(Number(button.dataset.m), (Number(button.dataset.value) + 1) % 3);
  });
  box.addEventListener('keydown', (event) => onCellKey(event, box));
}

$('map-clear').addEventListener('click', () => {
  const n = readInputs();
  if (n === null) return;
  valuesFor(n).fill(0);
  refreshCells();
  if ($('live').checked) scheduleLive();
});

$('inputs').addEventListener('input', () => {
  buildMap();
  buildTable();
  if ($('live').checked && readInputs() !== null) scheduleLive();
});
$('names').addEventListener('input', () => {
  refreshNames();
});

function refreshNames() {
  if (state.tab === 'cubes') {
    readCubes();
    return;
  }
  buildMap();
  buildTable();
}

// ---- tabs

const TABS = ['map', 'table', 'cubes', 'pla'];
function selectTab(tab, focus) {
  state.tab = tab;
  for (const t of TABS) {
    const button = $('tab-' + t);
    const on = t === tab;
    button.setAttribute('aria-selected', on ? 'true' : 'false');
    button.tabIndex = on ? 0 : -1;
    $('panel-' + t).hidden = !on;
    if (on && focus) button.focus();
  }
  $('inputs-field').hidden = !(tab === 'map' || tab === 'table');
  $('names-field').hidden = tab === 'pla';
  $('live').parentElement.hidden = !(tab === 'map' || tab === 'table');
  if (tab === 'map' || tab === 'table') {
    readInputs();
    buildMap();
    buildTable();
  } else {
    setMessage('inputs-msg', '');
  }
  if (tab === 'cubes') readCubes();
  if (tab === 'pla') readPla();
}
for (const t of TABS) $('tab-' + t).addEventListener('click', () => selectTab(t, false));
$('tabs').addEventListener('keydown', (event) => {
  const k = TABS.indexOf(state.tab);
  const next = { ArrowRight: k + 1, ArrowLeft: k - 1, Home: 0, End: TABS.length - 1 }[event.key];
  if (next === undefined) return;
  selectTab(TABS[(next + TABS.length) % TABS.length], true);
  event.preventDefault();
});

// ---- cube lists

// The cubes of one text area: {cubes, width} or null with its message shown.
function readCubeList(id, width) {
  const lines = $(id).value.split('\n');
  const cubes = [];
  for (let i = 0; i < lines.length; ++i) {
    const line = lines[i].trim();
    if (line === '' || line.startsWith('#')) continue;
    if (!/^[01xX-]+$/.test(line)) {
      setMessage(id + '-msg', 'line ' + (i + 1) + ': "' + line + '" holds a character other than 0, 1, X and -');
      return null;
    }
    if (width === null) width = line.length;
    if (line.length !== width) {
      setMessage(id + '-msg', 'line ' + (i + 1) + ': "' + line + '" has ' + line.length + ' positions, the cubes before it ' + width);
      return null;
    }
    if (width > 255) {
      setMessage(id + '-msg', 'line ' + (i + 1) + ': at most 255 inputs');
      return null;
    }
    cubes.push(line.replace(/[x-]/g, 'X'));
  }
  setMessage(id + '-msg', '');
  return { cubes, width };
}

function readCubes() {
  const on = readCubeList('on-cubes', null);
  const dc = readCubeList('dc-cubes', on ? on.width : null);
  if (!on || !dc) return null;
  const n = on.width !== null ? on.width : dc.width;
  if (n === null) {
    setMessage('on-cubes-msg', 'no cube given');
    readNames(0);
    return null;
  }
  const names = readNames(n);
  if (!names) return null;
  return { name: 'f', n, on: on.cubes, dc: dc.cubes, names };
}
for (const id of ['on-cubes', 'dc-cubes']) $(id).addEventListener('input', () => readCubes());

// ---- PLA

function readPla() {
  const picker = $('pla-output');
  if (!state.lib) return null;
  const pla = state.lib.read_pla($('pla-text').value, state.plaName);
  if (pla.error) {
    setMessage('pla-text-msg', pla.error);
    $('pla-text-note').textContent = '';
    state.pla = null;
    return null;
  }
  setMessage('pla-text-msg', '');
  // What the reader accepted with a remark.
  $('pla-text-note').textContent = pla.warnings.join('\n');
  state.pla = pla;
  // The picker keeps its choice while the outputs stay the same.
  const previous = picker.value;
  const options = [];
  for (let k = 0; k < pla.outputs; ++k) options.push([String(k), outputName(pla, k)]);
  if (pla.outputs > 1) options.push(['all', 'all outputs']);
  const signature = options.map((o) => o.join(':')).join('|');
  if (picker.dataset.signature !== signature) {
    picker.textContent = '';
    for (const [value, text] of options) {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      picker.appendChild(option);
    }
    picker.dataset.signature = signature;
    picker.value = options.some((o) => o[0] === previous) ? previous : pla.outputs > 1 ? 'all' : '0';
  }
  return pla;
}

function outputName(pla, k) {
  return pla.output_names.length === pla.outputs ? pla.output_names[k] : 'f' + k;
}

function plaFunctions() {
  const pla = readPla();
  if (!pla) return null;
  const names = pla.input_names.length === pla.inputs ? pla.input_names : defaultNames(pla.inputs);
  const choice = $('pla-output').value;
  const outputs = choice === 'all' ? [...Array(pla.outputs).keys()] : [Number(choice)];
  return {
    functions: outputs.map((k) => ({
      name: outputName(pla, k), n: pla.inputs, on: pla.functions[k].on, dc: pla.functions[k].dc, names,
    })),
    header: { inputs: pla.inputs, input_names: names, output_names: outputs.map((k) => outputName(pla, k)) },
    // All outputs are also minimised together, rows shared between them.
    pla: choice === 'all' ? { text: $('pla-text').value, name: state.plaName } : null,
  };
}

let plaTimer = 0;
$('pla-text').addEventListener('input', () => {
  clearTimeout(plaTimer);
  plaTimer = setTimeout(readPla, 150);
});
$('pla-file').addEventListener('change', () => {
  const file = $('pla-file').files[0];
  if (!file) return;
  file.text().then((text) => {
    state.plaName = file.name;
    $('pla-text').value = text;
    readPla();
  });
});

// ---- what to minimise

// {functions, header} for the selected input, or null with messages shown.
function collect() {
  if (state.tab === 'pla') return plaFunctions();
  let f;
  if (state.tab === 'cubes') {
    f = readCubes();
  } else {
    const n = readInputs();
    if (n === null) return null;
    const names = readNames(n);
    if (!names) return null;
    const values = valuesFor(n);
    const on = [], dc = [];
    for (let m = 0; m < values.length; ++m) {
      if (values[m] === 1) on.push(cubeOf(m, n));
      if (values[m] === 2) dc.push(cubeOf(m, n));
    }
    f = { name: 'f', n, on, dc, names };
  }
  if (!f) return null;
  return { functions: [f], header: { inputs: f.n, input_names: f.names, output_names: [f.name] } };
}

function readTimeLimit() {
  const text = $('time-limit').value.trim();
  const t = Number(text);
  if (text === '' || !Number.isFinite(t) || t <= 0) {
    setMessage('time-limit-msg', 'a number of seconds above 0');
    return null;
  }
  setMessage('time-limit-msg', '');
  return t;
}

// The message of a failed run goes beside the field the function came from.
function inputMessageId() {
  return { cubes: 'on-cubes-msg', pla: 'pla-text-msg' }[state.tab] || 'run-msg';
}

// ---- the worker

function startWorker() {
  state.workerReady = false;
  const worker = new Worker('worker.js');
  worker.onmessage = (event) => onWorkerMessage(event.data);
  worker.onerror = (event) => {
    setMessage('run-msg', 'the minimiser failed: ' + (event.message || 'unknown error'));
    finishRun();
  };
  state.worker = worker;
}

function onWorkerMessage(msg) {
  if (msg.type === 'ready') {
    state.workerReady = true;
    pageReady();
    if (state.pending) startRun(state.pending);
    return;
  }
  const run = state.run;
  if (!run || msg.id !== run.id) return;
  const f = state.result.functions[msg.index];
  if (msg.type === 'progress') {
    run.stage = msg.stage;
    run.index = msg.index;
    run.stageStarted = performance.now();
    showProgress();
  } else if (msg.type === 'stage') {
    msg.result.wall_ms = msg.wall_ms;
    f.stages[msg.stage] = msg.result;
    scheduleRender();
  } else if (msg.type === 'shared') {
    // Each output's share of the rows, shown like a stage of its own.
    msg.result.outputs.forEach((o, k) => {
      state.result.functions[k].stages.shared = { cubes: o.cubes, cost: o.cost, wall_ms: msg.wall_ms };
    });
    state.result.shared = msg.result;
    scheduleRender();
  } else if (msg.type === 'error') {
    f.error = msg.error;
    scheduleRender();
  } else if (msg.type === 'done') {
    const ms = performance.now() - run.started;
    finishRun();
    $('progress').textContent = 'Done in ' + formatMs(ms) + '.';
    if (state.pending) startRun(state.pending);
  }
}

function startRun(job) {
  state.pending = null;
  if (!state.workerReady) {
    state.pending = job;
    return;
  }
  const id = state.nextId++;
  state.run = { id, stage: 'all', index: 0, started: performance.now(), stageStarted: performance.now(),
                count: job.functions.length, timeLimit: job.timeLimit };
  state.result = {
    id, header: job.header, stopped: null, tab: state.tab, shared: null, together: Boolean(job.pla),
    functions: job.functions.map((f) => Object.assign({}, f, { stages: {}, error: null })),
  };
  if (state.methodsOutput >= job.functions.length) state.methodsOutput = 0;
  setMessage('run-msg', '');
  document.body.dataset.busy = '1';
  $('stop').disabled = false;
  state.worker.postMessage({ op: 'run', id, functions: job.functions, exact: job.exact, timeLimit: job.timeLimit,
                             pla: job.pla || null });
  showProgress();
  scheduleRender();
}

function finishRun() {
  state.run = null;
  // Drawn before the page says it is idle, so what it shows then is the run's end.
  render();
  document.body.dataset.busy = '0';
  $('stop').disabled = true;
}

function minimise() {
  const job = collect();
  const timeLimit = readTimeLimit();
  if (!job || timeLimit === null) return false;
  job.timeLimit = timeLimit;
  job.exact = $('run-exact').checked;
  if (state.run) {
    // A new request replaces the run in progress.
    stop(false);
  }
  startRun(job);
  return true;
}

let liveTimer = 0;
function scheduleLive() {
  clearTimeout(liveTimer);
  liveTimer = setTimeout(() => {
    const job = collect();
    const timeLimit = readTimeLimit();
    if (!job || timeLimit === null) return;
    job.timeLimit = timeLimit;
    job.exact = $('run-exact').checked;
    // Edits while a run goes on wait for it; only the latest waits.
    if (state.run) state.pending = job;
    else startRun(job);
  }, 120);
}

function stop(report) {
  const run = state.run;
  if (!run) return;
  state.worker.terminate();
  const seconds = (performance.now() - run.started) / 1000;
  if (state.result) state.result.stopped = { stage: run.stage, index: run.index };
  state.pending = null;
  finishRun();
  if (report) {
    $('progress').textContent = 'Stopped during ' + stageText(run) + ' after ' + seconds.toFixed(1) +
      ' s; the covers found before are shown.';
  }
  startWorker();
}

$('minimise').addEventListener('click', () => minimise());
$('stop').addEventListener('click', () => stop(true));
$('time-limit').addEventListener('input', readTimeLimit);

function stageText(run) {
  const name = STAGE_NAMES[run.stage];
  if (run.count <= 1 || run.stage === 'shared') return name;
  const f = state.result.functions[run.index];
  return 'output ' + (run.index + 1) + ' of ' + run.count + ' (' + f.name + '), ' + name;
}

function formatMs(ms) {
  // Browsers give times to 0.1 ms at best.
  if (ms < 0.1) return '< 0.1 ms';
  if (ms < 1) return ms.toFixed(1) + ' ms';
  if (ms < 1000) return ms.toFixed(ms < 10 ? 1 : 0) + ' ms';
  return (ms / 1000).toFixed(2) + ' s';
}

function showProgress() {
  const run = state.run;
  if (!run) return;
  const seconds = (performance.now() - run.stageStarted) / 1000;
  let text = 'Running ' + stageText(run) + '… ' + seconds.toFixed(1) + ' s';
  if (run.stage === 'exact') text += ' (limit ' + run.timeLimit + ' s)';
  $('progress').textContent = text;
}
setInterval(showProgress, 200);

// ---- results

let renderQueued = false;
function scheduleRender() {
  if (renderQueued) return;
  renderQueued = true;
  setTimeout(() => {
    renderQueued = false;
    render();
  }, 0);
}

// The stage whose cover an output shows: the one chosen, or the most
// improved one there is when it is missing.
function shownStage(f) {
  const order = STAGES.slice(0, STAGES.indexOf(state.shown) + 1).reverse();
  for (const s of order) if (f.stages[s] && !f.stages[s].error) return s;
  for (const s of STAGES) if (f.stages[s] && !f.stages[s].error) return s;
  return null;
}

for (const radio of document.querySelectorAll('input[name="shown"]')) {
  radio.addEventListener('change', () => {
    state.shown = radio.value;
    render();
  });
}
$('methods-output').addEventListener('change', () => {
  state.methodsOutput = Number($('methods-output').value);
  render();
});

function render() {
  const result = state.result;
  if (!result || !state.lib) return;
  const lib = state.lib;
  $('output').hidden = false;
  const fs = result.functions;
  const many = fs.length > 1;

  const errors = fs.filter((f) => f.error).map((f) => (many ? f.name + ': ' : '') + f.error);
  setMessage(result.tab === state.tab ? inputMessageId() : 'run-msg', errors.join('; '));

  for (const s of STAGES) {
    const radio = $('shown-' + s);
    radio.disabled = !fs.some((f) => f.stages[s]);
    // "All outputs together" only where a PLA's outputs are minimised together.
    if (s === 'shared') radio.parentElement.hidden = !result.together;
    radio.checked = s === state.shown;
  }

  const covers = fs.map((f) => {
    const s = shownStage(f);
    return s ? f.stages[s].cubes : null;
  });

  // Sum of products and cubes, as the command line's sop and cubes formats.
  const sops = [], cubeLines = [];
  fs.forEach((f, k) => {
    if (!covers[k]) return;
    sops.push(f.name + ' = ' + lib.sop(f, covers[k]));
    if (many) cubeLines.push('# output ' + k + ' (' + f.name + ')');
    cubeLines.push(...covers[k]);
  });
  $('sop').textContent = sops.join('\n');
  $('cubes').textContent = cubeLines.join('\n');

  // One line per output, or the table of outputs and the PLA's rows.
  $('summary').textContent = many ? rowsSummary(result, covers) : summaryOf(fs[0]);
  renderOutputsTable(fs, many);

  // The maps, drawn as `brevot --svg` draws them.
  const drawable = fs.every((f) => f.n >= 1 && f.n <= MAP_MAX_INPUTS) && covers.every((c) => c);
  $('map-output').hidden = !drawable;
  if (drawable) {
    const svg = lib.kmap_svg(fs.map((f, k) => ({ n: f.n, on: f.on, dc: f.dc, name: many ? f.name : '',
                                                 names: f.names, cubes: covers[k] })));
    $('map-svg').innerHTML = typeof svg === 'string' ? svg.replace(/^<\?xml[^>]*>\s*/, '') : '';
  }

  // The PLA of the covers shown.
  const link = $('download');
  if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
  if (covers.every((c) => c)) {
    const pla = lib.write_pla(result.header, covers);
    link.href = URL.createObjectURL(new Blob([pla], { type: 'text/plain' }));
    link.removeAttribute('aria-disabled');
  } else {
    link.href = '#';
    link.setAttribute('aria-disabled', 'true');
  }

  // Methods of one output.
  const picker = $('methods-output');
  $('methods-output-field').hidden = !many;
  if (many) {
    const signature = fs.map((f) => f.name).join('|');
    if (picker.dataset.signature !== signature) {
      picker.textContent = '';
      fs.forEach((f, k) => {
        const option = document.createElement('option');
        option.value = k;
        option.textContent = f.name;
        picker.appendChild(option);
      });
      picker.dataset.signature = signature;
    }
    picker.value = String(state.methodsOutput);
  }
  renderMethods(fs[many ? state.methodsOutput : 0]);
}

function costText(r) {
  return r.cost.cubes + (r.cost.cubes === 1 ? ' cube, ' : ' cubes, ') + r.cost.literals +
    (r.cost.literals === 1 ? ' literal' : ' literals');
}

function boundOf(f) {
  for (const s of ['exact', 'best']) if (f.stages[s] && f.stages[s].lower_bound !== null) return f.stages[s];
  return null;
}

function summaryOf(f) {
  const s = shownStage(f);
  if (!s) return f.error ? '' : 'Running…';
  const r = f.stages[s];
  let text = costText(r) + ' (' + (s === 'all' ? 'best of the eight heuristics, ' + r.algorithm : STAGE_NAMES[s]) + ').';
  const b = boundOf(f);
  if (b) {
    text += ' Lower bound: ' + b.lower_bound + (b.lower_bound === 1 ? ' cube.' : ' cubes.');
    const proven = (f.stages.exact && f.stages.exact.proven_minimal) || (f.stages.best && f.stages.best.proven_minimal);
    const minimum = proven ? Math.min(...['best', 'exact'].filter((x) => f.stages[x] && f.stages[x].proven_minimal)
                                                       .map((x) => f.stages[x].cost.cubes)) : null;
    if (proven && r.cost.cubes === minimum) text += ' Proven minimal.';
    else if (proven) text += ' Not minimal: ' + minimum + ' cubes are enough.';
    else text += ' Not proven minimal.';
  }
  return text;
}

// The rows of the PLA the shown covers make (a cube in several outputs is
// one row), and what minimising the outputs together gave.
function rowsSummary(result, covers) {
  if (!covers.every((c) => c)) return '';
  const rows = new Set(covers.flat()).size;
  let text = 'The covers shown make a PLA of ' + rows + (rows === 1 ? ' row.' : ' rows.');
  const shared = result.shared;
  if (shared) {
    text += ' All outputs together: ' + shared.rows + (shared.rows === 1 ? ' row, ' : ' rows, ') +
      shared.literals + (shared.literals === 1 ? ' literal' : ' literals');
    if (shared.lower_bound !== null) text += '; lower bound ' + shared.lower_bound + ' rows';
    text += shared.out_of_time ? ' (cut short by the time limit).' : '.';
  }
  return text;
}

function cell(tr, text, header) {
  const c = header ? document.createElement('th') : tr.insertCell();
  if (header) {
    c.scope = header;
    tr.appendChild(c);
  }
  c.textContent = text;
  return c;
}

function renderOutputsTable(fs, many) {
  const table = $('outputs-table');
  table.hidden = !many;
  table.textContent = '';
  if (!many) return;
  const caption = document.createElement('caption');
  caption.textContent = 'Cubes / literals per output';
  table.appendChild(caption);
  const head = table.createTHead().insertRow();
  for (const h of ['output', 'eight', 'best', 'exact', 'together', 'bound', 'minimal']) cell(head, h, 'col');
  const body = table.createTBody();
  fs.forEach((f) => {
    const tr = body.insertRow();
    cell(tr, f.name, 'row');
    if (f.error) {
      const c = cell(tr, f.error);
      c.colSpan = 6;
      return;
    }
    for (const s of STAGES) cell(tr, f.stages[s] ? f.stages[s].cost.cubes + '/' + f.stages[s].cost.literals : '');
    const b = boundOf(f);
    cell(tr, b ? String(b.lower_bound) : '');
    const proven = ['exact', 'best'].some((s) => f.stages[s] && f.stages[s].proven_minimal);
    cell(tr, b ? (proven ? 'yes' : 'not proven') : '');
  });
}

function renderMethods(f) {
  const table = $('methods');
  table.textContent = '';
  if (!f) return;
  const all = f.stages.all, best = f.stages.best, exact = f.stages.exact;
  const caption = document.createElement('caption');
  caption.textContent = 'Cubes, literals and time of each method' + (state.result.functions.length > 1 ? ' for ' + f.name : '');
  table.appendChild(caption);
  const head = table.createTHead().insertRow();
  for (const h of ['method', 'cubes', 'literals', 'time', 'improved by best mode']) cell(head, h, 'col');
  const body = table.createTBody();
  const points = [];
  const row = (name, r, ms, improved, note) => {
    const tr = body.insertRow();
    cell(tr, name, 'row');
    cell(tr, r ? String(r.cubes) : '');
    cell(tr, r ? String(r.literals) : '');
    cell(tr, ms === null ? '' : formatMs(ms));
    cell(tr, improved || note || '');
    return tr;
  };
  HEURISTICS.forEach((h, k) => {
    const run = all && all.runs[k];
    const better = best && best.runs[k];
    row(h, run, run ? run.ms : null, better ? better.cubes + '/' + better.literals : '');
    if (run) points.push({ label: h, ms: run.ms, cubes: run.cubes, kind: 'heuristic' });
  });
  if (all) row('best of the eight', all.cost, null, '', 'heuristic ' + all.algorithm).classList.add('sum');
  if (best) {
    row('best mode', best.cost, best.wall_ms, '', best.proven_minimal ? 'proven minimal' : '').classList.add('sum');
    points.push({ label: 'best', ms: best.wall_ms, cubes: best.cost.cubes, kind: 'best' });
  }
  if (exact) {
    row('exact mode', exact.cost, exact.wall_ms, '', exact.proven_minimal ? 'proven minimal' : 'not proven (time limit)')
      .classList.add('sum');
    points.push({ label: 'exact', ms: exact.wall_ms, cubes: exact.cost.cubes, kind: 'exact' });
  } else if (state.result.stopped && best) {
    row('exact mode', null, null, '', 'stopped').classList.add('sum');
  }
  $('plot').innerHTML = plot(points);
}

// A scatter plot of cubes against time (log scale), as an SVG string.
function plot(points) {
  if (points.length === 0) return '';
  const W = 360, H = 220, left = 44, right = 30, top = 14, bottom = 38;
  const xs = points.map((p) => Math.log10(Math.max(p.ms, 1e-3)));
  const ys = points.map((p) => p.cubes);
  let x0 = Math.floor(Math.min(...xs)), x1 = Math.ceil(Math.max(...xs));
  if (x1 === x0) x1 = x0 + 1;
  let y0 = Math.min(...ys), y1 = Math.max(...ys);
  if (y1 === y0) { y0 = Math.max(0, y0 - 1); y1 += 1; }
  const px = (x) => left + ((x - x0) / (x1 - x0)) * (W - left - right);
  const py = (y) => H - bottom - ((y - y0) / (y1 - y0)) * (H - top - bottom);
  let s = '<svg class="plot" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ' + W + ' ' + H + '" width="' + W +
    '" height="' + H + '" role="img" aria-label="cubes against time per method">';
  s += '<line class="axis" x1="' + left + '" y1="' + (H - bottom) + '" x2="' + (W - right) + '" y2="' + (H - bottom) + '"/>';
  s += '<line class="axis" x1="' + left + '" y1="' + top + '" x2="' + left + '" y2="' + (H - bottom) + '"/>';
  for (let e = x0; e <= x1; ++e) {
    const label = e >= 3 ? Math.pow(10, e - 3) + ' s' : e >= 0 ? Math.pow(10, e) + ' ms' : Math.pow(10, e).toFixed(-e) + ' ms';
    s += '<text class="tick" x="' + px(e) + '" y="' + (H - bottom + 14) + '" text-anchor="middle">' + label + '</text>';
  }
  for (const y of [y0, y1]) {
    s += '<text class="tick" x="' + (left - 6) + '" y="' + (py(y) + 4) + '" text-anchor="end">' + y + '</text>';
  }
  s += '<text class="tick" x="' + ((left + W - right) / 2) + '" y="' + (H - 4) + '" text-anchor="middle">time</text>';
  s += '<text class="tick" x="12" y="' + ((top + H - bottom) / 2) + '" text-anchor="middle" transform="rotate(-90 12 ' +
    ((top + H - bottom) / 2) + ')">cubes</text>';
  // Points at one place share one mark and one label.
  const groups = new Map();
  points.forEach((p, k) => {
    const key = Math.round(px(xs[k])) + ',' + Math.round(py(ys[k]));
    if (!groups.has(key)) groups.set(key, { x: px(xs[k]), y: py(ys[k]), labels: [], kind: p.kind });
    const g = groups.get(key);
    g.labels.push(p.label);
    if (p.kind !== 'heuristic') g.kind = p.kind;
  });
  // Labels of marks close together on one level take turns above and below.
  const marks = [...groups.values()].sort((a, b) => a.y - b.y || a.x - b.x);
  marks.forEach((g, k) => {
    const p = marks[k - 1];
    g.below = p && Math.abs(p.y - g.y) < 14 && g.x - p.x < 8 * p.labels.join(',').length + 8 && !p.below;
  });
  for (const g of marks) {
    const title = '<title>' + g.labels.join(', ') + '</title>';
    if (g.kind === 'heuristic') s += '<circle class="point" cx="' + g.x + '" cy="' + g.y + '" r="4">' + title + '</circle>';
    else s += '<rect class="point ' + g.kind + '" x="' + (g.x - 4.5) + '" y="' + (g.y - 4.5) + '" width="9" height="9">' + title + '</rect>';
    s += '<text class="point-label" x="' + (g.x - 3) + '" y="' + (g.below ? g.y + 17 : g.y - 8) + '">' + g.labels.join(',') + '</text>';
  }
  return s + '</svg>';
}

// ---- start

function pageReady() {
  if (!state.lib || !state.workerReady || document.body.dataset.ready === '1') return;
  document.body.dataset.ready = '1';
  $('progress').textContent = 'Ready.';
  $('version').textContent = 'BREVOT ' + state.lib.version() + ', compiled to WebAssembly.';
  // The example of the README on the map, minimised once.
  minimise();
}

function start() {
  // The README's example: ON 0X0X, 110X, 0111; don't cares 1111, 0011.
  const values = valuesFor(4);
  for (const [cube, v] of [['0X0X', 1], ['110X', 1], ['0111', 1], ['1111', 2], ['0011', 2]]) {
    for (let m = 0; m < 16; ++m) {
      const bits = cubeOf(m, 4);
      if ([...cube].every((c, i) => c === 'X' || c === bits[i])) values[m] = v;
    }
  }
  selectTab('map', false);
  startWorker();
  createBrevot().then((lib) => {
    state.lib = lib;
    if (state.tab === 'pla') readPla();
    pageReady();
  });
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}

start();
