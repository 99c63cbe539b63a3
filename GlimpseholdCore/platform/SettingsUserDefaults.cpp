#include "platform/SettingsUserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/DefaultsJson.h"
#include "platform/RegularFile.h"
#include "platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <mutex>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(settingsLog, "local.glimpsehold.native.settings")

QVariantMap readValues(const QString &path)
{
    const std::optional<QByteArray> bytes = RegularFile::contents(path);
    if (!bytes)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    QVariantMap values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = DefaultsJson::toVariant(it.value());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    return values;
}

QByteArray encoded(const QVariantMap &values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), DefaultsJson::toJson(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

// The values of one file, shared by every object over it in this process.
class SettingsUserDefaults::File {
public:
    File(QString path, FileCalls &files) : m_path(std::move(path)), m_files(files), m_values(readValues(m_path))
    {
        // A write a crash cut short left its hidden file; the settings themselves are whole.
        const QFileInfo file(m_path);
        const QDir folder = file.dir();
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (AtomicFile::isTemporaryName(name, file.fileName()))
                m_files.unlink(QFile::encodeName(folder.filePath(name)));
        }
    }

    [[nodiscard]] const QString &path() const { return m_path; }

    QVariant value(const QString &key) const
    {
        const std::lock_guard lock(m_mutex);
        return m_values.value(key);
    }

    void change(const QString &key, const std::optional<QVariant> &value)
    {
        const std::lock_guard lock(m_mutex);
        if (value)
            m_values.insert(key, *value);
        else if (m_values.remove(key) == 0)
            return;
        // Made private to the user, as the XDG folders are.
        int error = m_files.makeFolders(QFileInfo(m_path).path(), FileCalls::privateFolder);
        if (error == 0)
            error = AtomicFile::replace(m_path, encoded(m_values), FileCalls::privateFile, m_files);
        // Reading and writing settings never fails for the caller: the value
        // stays in memory and reaches the file with the next write.
        if (error != 0)
            qCWarning(settingsLog) << "Settings not saved to" << m_path << ":" << SystemErrors::sentence(-error);
    }

    // One object per file for as long as anything uses it.
    static std::shared_ptr<File> open(const QString &path, FileCalls &files)
    {
        static std::mutex registryMutex;
        static QHash<QString, std::weak_ptr<File>> registry;
        const std::lock_guard lock(registryMutex);
        if (std::shared_ptr<File> shared = registry.value(path).lock())
            return shared;
        auto file = std::make_shared<File>(path, files);
        registry.insert(path, file);
        return file;
    }

private:
    QString m_path;
    FileCalls &m_files;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
};

SettingsUserDefaults::SettingsUserDefaults(const QString &filePath, FileCalls &files)
    : m_file(File::open(QDir::cleanPath(QDir::current().absoluteFilePath(filePath)), files))
{
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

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
    return m_file->path();
}

QVariant SettingsUserDefaults::object(const QString &key) const
{
    return m_file->value(key);
}

void SettingsUserDefaults::store(const QString &key, const QVariant &value)
{
    m_file->change(key, value);
}

void SettingsUserDefaults::remove(const QString &key)
{
    m_file->change(key, std::nullopt);
}

} // namespace glimpsehold
