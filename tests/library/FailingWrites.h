#pragma once

// Makes file writes of this process fail for real while the object lives:
// the folder loses its write permission and the file-size limit drops to 0
// (which also stops root, who ignores permissions).

#include <QFile>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace velmora::testing {

class FailingWrites {
public:
    explicit FailingWrites(const QString &folder)
        : m_folder(folder)
        , m_permissions(QFile::permissions(folder))
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit none = m_limit;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // report EFBIG instead of killing us
    }
    ~FailingWrites()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_oldHandler);
        QFile::setPermissions(m_folder, m_permissions);
    }
    FailingWrites(const FailingWrites &) = delete;
    FailingWrites &operator=(const FailingWrites &) = delete;

private:
    QString m_folder;
    QFile::Permissions m_permissions;
    rlimit m_limit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace velmora::testing
