// Saves what an X display shows (the whole screen) as a PNG file.
//
//   screengrab OUT.png
//
// Exit status 0 when the file was written, 1 when nothing was grabbed.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty()) {
        err << "usage: screengrab OUT.png\n";
        return 1;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        err << "screengrab: no screen\n";
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(args.first())) {
        err << "screengrab: cannot write " << args.first() << "\n";
        return 1;
    }
    return 0;
}
