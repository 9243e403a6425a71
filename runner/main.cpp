// Placeholder host entry: shows an empty window until the host program lands.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Tavrel | Ostrel");
    window.resize(1280, 860);
    window.show();
    return app.exec();
}
