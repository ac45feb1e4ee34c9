// Faults a save must survive, made on purpose: a folder that takes no new
// file, and a signal that lands while the save writes; and what the folder
// holds afterwards.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Makes the folder refuse new files; root is not stopped by permission
// bits, so it gets the immutable flag instead.
inline bool LockFolder(const std::string& folder, bool lock) {
  if (::geteuid() != 0) return ::chmod(folder.c_str(), lock ? 0555 : 0755) == 0;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// The files in folder the process has open, as its /proc/PID/fd names them
// (a file removed or replaced since shows as "NAME (deleted)").
inline std::vector<std::string> OpenFilesIn(pid_t pid, const std::string& folder) {
  std::vector<std::string> targets;
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (!error && target.rfind(folder + "/", 0) == 0) targets.push_back(std::move(target));
  }
  return targets;
}

// Whether the process has a file open in folder other than the ones named:
// the save's temporary file, named or not.
inline bool WritesInto(pid_t pid, const std::string& folder, const std::vector<std::string>& known) {
  for (const std::string& target : OpenFilesIn(pid, folder)) {
    if (std::find(known.begin(), known.end(), target) == known.end()) return true;
  }
  return false;
}

// Sends signal to the process once it writes into folder (see WritesInto),
// looking every half millisecond up to tries times; whether it was sent.
inline bool SignalWhileWriting(pid_t pid, const std::string& folder, const std::vector<std::string>& known,
                               int signal, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (WritesInto(pid, folder, known)) return ::kill(pid, signal) == 0;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Signals the process once it writes into folder (SignalWhileWriting) and
// waits for it; checks that the signal was sent and that it ended the process.
inline void SignalDuringSave(pid_t pid, const std::string& folder, const std::vector<std::string>& known,
                             int signal, int tries) {
  const bool sent = SignalWhileWriting(pid, folder, known, signal, tries);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(sent) << "the save was not seen";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
}

// The names of the files in folder, sorted: a save's leftovers show here.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
