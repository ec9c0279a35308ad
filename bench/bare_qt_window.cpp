// The smallest Qt program with a window: QtWidgets alone, one empty window of
// the size given (width and height), shown and painted, then quit. The
// start-up benchmark's strictest baseline: unlike startup_bench
// --bare-window, it maps none of Velmora's own libraries.

#include "FirstFrameWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstFrameWindow window;
    if (argc > 2)
        window.resize(QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt());
    window.show();
    return app.exec();
}
