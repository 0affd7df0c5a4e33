#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tombal::testing {

// A small tmpfs mounted on a new folder, to run out of disk space for real.
// Mounting needs root; when it is refused, Mounted() is false and Error()
// says why. Declare it after the TempDir that holds the folder, so that it is
// unmounted before the TempDir is removed.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& folder, const std::string& size) : folder_(folder) {
    if (mkdir(folder.c_str(), 0755) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    const std::string options = "size=" + size;
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }
  std::string Join(const std::string& relative) const { return folder_ + "/" + relative; }

  // Takes every free byte with a file of the given name.
  void FillUp(const std::string& name) const {
    int fd = open(Join(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace tombal::testing
