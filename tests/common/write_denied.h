#pragma once
// Folders that refuse new files, even to root.
//
// Tests run as root here, and root writes into a read-only folder anyway.
// While a ScopedWriteDenied lives, the given folders are read-only (0555)
// and the calling thread has given up the capabilities that let root pass
// over file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
// CAP_FOWNER), so writing there fails as it does for an ordinary user
// ("Permission denied").  Everything is put back at the end of the scope.
// When the capabilities cannot be changed, available() is false and the
// test should skip.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace tvtest {

class ScopedWriteDenied {
public:
    explicit ScopedWriteDenied(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {
        if (::geteuid() == 0) {
            if (::syscall(SYS_capget, &header_, saved_) != 0) return;
            __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
            reduced[0].effective &=
                ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            if (::syscall(SYS_capset, &header_, reduced) != 0) return;
            dropped_ = true;
        }
        for (const auto& f : folders_) {
            struct stat st {};
            modes_.push_back(::stat(f.c_str(), &st) == 0 ? st.st_mode & 07777 : 0755);
            ::chmod(f.c_str(), 0555);
        }
        available_ = true;
    }
    ~ScopedWriteDenied() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
        for (std::size_t i = 0; i < modes_.size(); ++i) ::chmod(folders_[i].c_str(), modes_[i]);
    }
    ScopedWriteDenied(const ScopedWriteDenied&) = delete;
    ScopedWriteDenied& operator=(const ScopedWriteDenied&) = delete;

    bool available() const { return available_; }

private:
    std::vector<std::filesystem::path> folders_;
    std::vector<mode_t> modes_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
    bool available_ = false;
};

}  // namespace tvtest
