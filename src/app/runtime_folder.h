#pragma once

// Qt's platform plugins look for the user's runtime folder (XDG_RUNTIME_DIR), which
// the desktop session sets and a cron job has not: Qt then writes a warning on
// standard error at every start, which cron mails, and uses /tmp/runtime-USER. The
// command without a window takes that same folder itself, made as Qt makes it (the
// user's own, mode 0700), so that nothing but the command's own messages is written.
namespace app {

// Sets XDG_RUNTIME_DIR to /tmp/runtime-USER (the temporary folder of TMPDIR) when it
// is not set, making the folder when missing. A folder there that is not the user's
// own directory, or is open to others, is not used: Qt then says so itself.
void provideRuntimeFolder();

}  // namespace app
