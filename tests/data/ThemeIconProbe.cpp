// Asks Qt's icon-theme lookup for each icon named on the command line, in the folders where
// freedesktop.org icon themes are looked up ($XDG_DATA_DIRS/icons), as a desktop's tray and the
// program's windows do; prints the names it misses and fails when any is missing.

#include <QGuiApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList folders;
    for (const QString& data :
         qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        folders << data + QStringLiteral("/icons");
    }
    QIcon::setThemeSearchPaths(folders);
    QIcon::setThemeName(QStringLiteral("hicolor"));
    int missing = 0;
    for (int i = 1; i < argc; ++i) {
        if (!QIcon::hasThemeIcon(QString::fromLocal8Bit(argv[i]))) {
            std::printf("%s\n", argv[i]);
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}
