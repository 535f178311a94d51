// The least a Qt tray application is: an icon with a drawn value, a tooltip and a menu, and
// nothing else. The idle measurement compares the desktop application with it.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(24, 26, 31));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0.5, 1.5, 21, 19), 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("5,4"));
    }
    QMenu menu;
    menu.addAction(QStringLiteral("Обновить"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Выход"), &app, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("норма"));
    tray.setContextMenu(&menu);
    tray.show();
    return QApplication::exec();
}
