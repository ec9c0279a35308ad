// Starts of Velmora without a window, for the tests that need other
// processes and other users:
//
//   single_instance_helper start MS [FILE...]  what a start does: become the
//       instance (print "instance SOCKET", serve MS ms, print "got FILE" per
//       file received) or hand FILE... over (print "handed over"), else
//       "alone"
//   single_instance_helper listen SOCKET MS     listen at SOCKET without the
//       lock, as a stand-in of somebody else's listener, printing "got FILE"
//   single_instance_helper send SOCKET [FILE...] hand FILE... over; print
//       "accepted" or "refused"

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <sys/prctl.h>

#include <csignal>

namespace {

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int serve(QCoreApplication &app, velmora::SingleInstance &instance, int ms)
{
    QObject::connect(&instance, &velmora::SingleInstance::filesReceived, &app, [](const QStringList &files, int) {
        for (const QString &file : files)
            print(QStringLiteral("got ") + file);
    });
    QTimer::singleShot(ms, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test that started us
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QStringLiteral("start") && args.size() >= 3) {
        const QStringList files = args.mid(3);
        const QString socket = velmora::SingleInstance::defaultSocketPath();
        velmora::SingleInstance instance(socket);
        bool isInstance = instance.claim();
        if (!isInstance && !socket.isEmpty()) {
            if (velmora::SingleInstance::handOver(socket, files, 5000)) {
                print(QStringLiteral("handed over"));
                return 0;
            }
            isInstance = instance.claim();
        }
        if (!isInstance || !instance.listen()) {
            print(QStringLiteral("alone"));
            return 0;
        }
        print(QStringLiteral("instance ") + socket);
        return serve(app, instance, args.at(2).toInt());
    }
    if (mode == QStringLiteral("listen") && args.size() == 4) {
        velmora::SingleInstance instance(args.at(2));
        if (!instance.listen())
            return 1;
        print(QStringLiteral("listening"));
        return serve(app, instance, args.at(3).toInt());
    }
    if (mode == QStringLiteral("send") && args.size() >= 3) {
        print(velmora::SingleInstance::handOver(args.at(2), args.mid(3), 2000) ? QStringLiteral("accepted")
                                                                               : QStringLiteral("refused"));
        return 0;
    }
    std::fprintf(stderr, "usage: single_instance_helper start MS [FILE...] | listen SOCKET MS | send SOCKET [FILE...]\n");
    return 2;
}
