// The Qt floor: the least a Qt Widgets program does to show a red window that
// turns green while a key is held and red again on its release, nothing more.
// Lumitap is a Qt Widgets program doing that job, so this is the floor its
// key-to-colour, start-up and memory figures are held against. The benchmark
// starts it with Lumitap's window size, in the same environment, and measures
// it with the same probe.
//
//   qtfloor WIDTH HEIGHT
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

class Window : public QWidget
{
public:
    Window()
    {
        setAutoFillBackground(true);
        setColour(Qt::red);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->isAutoRepeat())
            setColour(Qt::green);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (!event->isAutoRepeat())
            setColour(Qt::red);
    }

private:
    void setColour(QColor colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Window window;
    window.resize(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]).toInt());
    window.show();
    return QApplication::exec();
}
