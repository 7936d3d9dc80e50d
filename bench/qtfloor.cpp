// The Qt floor: the least a Qt Widgets program does to show a red window that
// turns green while a key is held. It sets the start-up floor and shows how much
// of the key-to-colour time the toolkit itself takes.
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
