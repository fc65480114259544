// Helpers shared by the tests of the file, shell, drive, process, dialog and
// window procedures: temporary folders, small files and a test form.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/nativefs.h"
#include "platform/layout.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace gentoolcmd::system_test {

namespace fs = std::filesystem;

// A folder of its own under the system's temp folder, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        const fs::path base = fs::temp_directory_path();
        for (int i = 0;; ++i) {
            path_ = base / ("yt-g-" + std::to_string(detail::CurrentProcessId()) + "-" +
                            std::to_string(i));
            std::error_code ec;
            if (fs::create_directory(path_, ec)) break;
        }
    }
    ~TempFolder() {
        std::error_code ec;
        // Give back rights a test took away, so everything can be removed.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    // The folder's path joined with `rel`, as a text of the module.
    std::u16string Text(const std::string& rel = "") const {
        return detail::FromPath(rel.empty() ? path_ : path_ / rel);
    }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

  private:
    fs::path path_;
};

inline void WriteFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The separator of native paths.
inline const std::u16string kSep(platform::NativePathSeparator());

// Whether the tests run with the rights of the system's superuser.
bool RunningAsRoot();

// Whether the system's mount table lists a file system on a disk; a plain
// chroot's lists none (its root is not in it), and a machine may lack one.
bool SystemTableHasADisk();

// A form with a text box, a combo box and a label, for procedures that take
// a window or a control.
class TestForm : public platform::Form {
  public:
    TestForm()
        : Form(platform::ParseLayout("form FrmTest caption=\"Test\" place=0,0,4800,3600\n"
                                     "textbox Text1 place=120,120,2000,300\n"
                                     "combo Combo1 place=120,600,2000,300 item=\"a\"\n"
                                     "label Label1 caption=\"x\" place=120,1000,2000,300\n"
                                     "picture Picture1 place=120,1400,2000,900\n",
                                     "FrmTest")) {}
    platform::TextBox& Text1 = Get<platform::TextBox>(u"Text1");
    platform::ComboBox& Combo1 = Get<platform::ComboBox>(u"Combo1");
    platform::Label& Label1 = Get<platform::Label>(u"Label1");
    platform::PictureBox& Picture1 = Get<platform::PictureBox>(u"Picture1");
};

// Sets an environment variable, or removes it for nullopt.
void SetEnv(const char* name, const std::optional<std::string>& value);

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        SetEnv(name, value);
    }
    ~ScopedEnv() { SetEnv(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace gentoolcmd::system_test
