// The smallest Qt program with a window: QtWidgets alone, one empty window of
// the size given (width and height), shown, then quit. The start-up
// benchmark's strictest baseline: unlike startup_bench --bare-window, it maps
// none of Velmora's own libraries.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    if (argc > 2)
        window.resize(QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt());
    window.show();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
