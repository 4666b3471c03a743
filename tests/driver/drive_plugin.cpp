// Windows has no LD_PRELOAD: there the test driver is a generic Qt plugin,
// which the program loads as its QApplication starts when
// QT_QPA_GENERIC_PLUGINS names it ("korvanedrive") and QT_PLUGIN_PATH holds
// its "generic" folder. The plugin only starts the driver.
#include <QGenericPlugin>

void StartKorvaneDriver();

class DrivePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drive_plugin.json")

 public:
  QObject* create(const QString& key, const QString& /*options*/) override {
    if (key.compare(QLatin1String("korvanedrive"), Qt::CaseInsensitive) != 0) return nullptr;
    StartKorvaneDriver();
    // QGuiApplication keeps what a generic plugin creates and deletes it at the end.
    return new QObject;
  }
};

#include "drive_plugin.moc"
