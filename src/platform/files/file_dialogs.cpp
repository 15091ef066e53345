#include "platform/files/file_dialogs.h"

#include "platform/files/system_file_dialogs.h"

namespace {
std::shared_ptr<FileDialogs>& installed()
{
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}
} // namespace

FileDialogs& FileDialogs::current()
{
    if (!installed()) {
        installed() = std::make_shared<SystemFileDialogs>();
    }
    return *installed();
}

void FileDialogs::setCurrent(std::shared_ptr<FileDialogs> dialogs)
{
    installed() = std::move(dialogs);
}
