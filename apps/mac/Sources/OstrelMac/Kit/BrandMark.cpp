#include "Kit/BrandMark.hpp"

#include "App/BrandAssets.hpp"

#include <QFile>

// The resources live in a static library, whose registration nothing else would pull in.
static void registerBrandResources()
{
    Q_INIT_RESOURCE(brand);
}

namespace ostrel::BrandMark {

QString file()
{
    return QStringLiteral(":/brand/%1.svg").arg(QString::fromUtf8(BrandAssets::iconFile.data(),
        static_cast<qsizetype>(BrandAssets::iconFile.size())));
}

QIcon icon()
{
    static const bool registered = [] {
        registerBrandResources();
        return true;
    }();
    (void)registered;
    return QIcon(file());
}

} // namespace ostrel::BrandMark
