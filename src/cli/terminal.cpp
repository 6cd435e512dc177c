#include "cli/terminal.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "cli/exit.hpp"

namespace brevot::term {

namespace {

bool g_out_tty = false;
bool g_in_tty = false;
struct termios g_saved {};
// Set while stdin is in the key-press mode; read by the signal handlers.
volatile std::sig_atomic_t g_changed = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_old[kSignalCount];

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(sig, &sa, nullptr);
}

void enter_key_mode() {
  struct termios raw = g_saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_changed = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Restores the mode, then lets the signal take its default course.
void on_end_signal(int sig) {
  restore();
  set_handler(sig, SIG_DFL);
  raise(sig);
}

// Ctrl-Z while waiting for the key: the shell gets its terminal back as it
// was, and the key-press mode returns when the program is continued.
void on_stop_signal(int) {
  const int saved_errno = errno;
  const bool changed = g_changed != 0;
  restore();
  set_handler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  set_handler(SIGTSTP, on_stop_signal);
  if (changed) enter_key_mode();
  errno = saved_errno;
}

}  // namespace

void init() {
  g_out_tty = isatty(STDOUT_FILENO) == 1;
  g_in_tty = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &g_saved) == 0;
  set_exit_hook(restore);
}

bool output_is_terminal() { return g_out_tty; }

void clear_screen() {
  if (g_out_tty) std::fputs("\x1b[H\x1b[2J", stdout);
}

bool wait_key() {
  std::fflush(stdout);
  if (!g_in_tty) return std::getc(stdin) != EOF;

  // Signals the caller ignores stay ignored.
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &g_old[i]);
    if (g_old[i].sa_handler != SIG_IGN) {
      set_handler(kSignals[i], kSignals[i] == SIGTSTP ? on_stop_signal : on_end_signal);
    }
  }
  enter_key_mode();
  unsigned char key = 0;
  ssize_t got = 0;
  do {
    got = read(STDIN_FILENO, &key, 1);
  } while (got < 0 && errno == EINTR);
  // The rest of a key that sends several bytes (arrows, function keys).
  if (got == 1) tcflush(STDIN_FILENO, TCIFLUSH);
  restore();
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_old[i], nullptr);
  return got == 1;
}

void restore() {
  if (g_changed != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_changed = 0;
  }
}

}  // namespace brevot::term
