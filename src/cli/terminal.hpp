// \brief The thin layer between the dialogue and the console.
//
// All console output goes through stdout, all input through stdin. Which of
// the two is a terminal is found once, by `init`:
// - stdout a terminal: the screen is cleared with an escape sequence and the
//   error beep is the terminal bell; otherwise clearing writes nothing and
//   the beep is silent, so pipes and files receive plain text only;
// - stdin a terminal: the start-up key press is read without echo, in
//   non-canonical mode, and the terminal's mode is put back right after it,
//   on a fatal end, and on SIGINT, SIGTERM, SIGHUP and SIGQUIT (restored,
//   then the signal takes its default course); SIGTSTP restores it while the
//   program is stopped. Otherwise the key press is one character of input.
// The menus use the Unicode box-drawing characters in UTF-8 in both cases:
// pipes and files are taken to be UTF-8 like the terminal.
#pragma once

namespace brevot::term {

/// Looks at stdin and stdout and installs the exit hook. Call once,
/// before anything else is read or written.
void init();

bool output_is_terminal();

/// Clears the screen (nothing when stdout is no terminal).
void clear_screen();

/// Waits for one key press without echo. False at the end of input.
bool wait_key();

/// Puts the terminal's mode back if the program changed it; safe to call at
/// any time, also from a signal handler.
void restore();

}  // namespace brevot::term

namespace brevot {

/// The error beep that answers every refused entry: the terminal bell when
/// stdout is a terminal, nothing otherwise.
void errsound();

}  // namespace brevot
