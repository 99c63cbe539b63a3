#include "platform/SettingsUserDefaults.h"

#include "platform/DefaultsJson.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace glimpsehold {

namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = DefaultsJson::toVariant(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
    }
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), DefaultsJson::toJson(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(u"json"_qs, readJson, writeJson, Qt::CaseSensitive);
    return format;
}

} // namespace

SettingsUserDefaults::SettingsUserDefaults(const QString &filePath)
    : m_settings(filePath, jsonFormat())
{
}

std::shared_ptr<SettingsUserDefaults> SettingsUserDefaults::suite(const QString &suiteName)
{
    return std::make_shared<SettingsUserDefaults>(folder() + u'/' + suiteName + u".json"_qs);
}

std::shared_ptr<SettingsUserDefaults> SettingsUserDefaults::standard()
{
    return suite(standardSuiteName);
}

QString SettingsUserDefaults::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
        + standardSuiteName;
}

QString SettingsUserDefaults::filePath() const
{
    return m_settings.fileName();
}

QVariant SettingsUserDefaults::object(const QString &key) const
{
    return m_settings.value(key);
}

void SettingsUserDefaults::store(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
}

void SettingsUserDefaults::remove(const QString &key)
{
    // QSettings reads an empty key as "every key".
    if (key.isEmpty())
        return;
    m_settings.remove(key);
    m_settings.sync();
}

} // namespace glimpsehold
