// A separate writer process for the crash-safety and sync tests: saves one
// saved code again and again into a folder, the way the app saves.
//
//   library_writer_helper FOLDER ID TAG COUNT [BODY_KIB]
//
// Save i (from 0) is named "TAG i" and carries a text body of BODY_KIB KiB
// (default 1). COUNT 0 means until killed. Exit 0 when done, 1 on a failed write.

#include "library/ItemFiles.h"
#include "library/RecordFormat.h"
#include "library/SavedCode.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <csignal>
#include <sys/prctl.h>

int main(int argc, char **argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test that started us
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: library_writer_helper FOLDER ID TAG COUNT [BODY_KIB]\n");
        return 2;
    }
    const QString folder = args.at(1);
    const auto id = velmora::uuidFromText(args.at(2));
    const QString tag = args.at(3);
    const long long count = args.at(4).toLongLong();
    const int bodyKiB = args.size() > 5 ? args.at(5).toInt() : 1;
    if (!id)
        return 2;

    velmora::SavedCode code;
    code.id = *id;
    code.payload.kind = velmora::PayloadKind::text;
    for (long long i = 0; count == 0 || i < count; ++i) {
        code.name = tag + u' ' + QString::number(i);
        // Content that differs per save, so a torn file could not pass for a whole one.
        code.payload.text.body = QString(bodyKiB * 1024, QChar(u'a' + char(i % 26)));
        code.updatedAt = QDateTime::currentDateTimeUtc();
        if (const auto error = velmora::writeItem(code, folder)) {
            std::fprintf(stderr, "%s\n", qPrintable(error->message));
            return 1;
        }
    }
    return 0;
}
