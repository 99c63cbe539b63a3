#include "platform/SettingsUserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DefaultsJson.h"
#include "platform/ExclusiveRename.h"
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

#include <cerrno>
#include <mutex>
#include <utility>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(settingsLog, "local.glimpsehold.native.settings")

// Names tried for a damaged file set aside in one second.
constexpr int setAsideAttempts = 100;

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
    File(QString path, FileCalls &files, Clock &clock) : m_path(std::move(path)), m_files(files)
    {
        // A write a crash cut short left its hidden file; the settings themselves are whole.
        const QFileInfo file(m_path);
        const QDir folder = file.dir();
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (AtomicFile::isTemporaryName(name, file.fileName()))
                m_files.unlink(QFile::encodeName(folder.filePath(name)));
        }
        read(clock);
    }

    // Said once: the first to take it shows it.
    std::optional<QString> takeNotice()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_notice, std::nullopt);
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
        if (m_isBlocked)
            return; // a damaged file that could not be set aside is never written over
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
    static std::shared_ptr<File> open(const QString &path, FileCalls &files, Clock &clock)
    {
        static std::mutex registryMutex;
        static QHash<QString, std::weak_ptr<File>> registry;
        const std::lock_guard lock(registryMutex);
        if (std::shared_ptr<File> shared = registry.value(path).lock())
            return shared;
        auto file = std::make_shared<File>(path, files, clock);
        registry.insert(path, file);
        return file;
    }

private:
    void read(Clock &clock)
    {
        const std::optional<QByteArray> bytes = RegularFile::contents(m_path);
        if (!bytes)
            return;
        DefaultsJson::ReadObject read = DefaultsJson::readObject(*bytes);
        m_values = std::move(read.values);
        if (!read.isWhole)
            setAside(clock);
    }

    // What could not be read may still be mended by hand: the damaged file
    // is kept beside the settings before anything writes them again, and
    // what could be read is written back at once, so the next launch has it
    // whether or not a setting changes meanwhile.
    void setAside(Clock &clock)
    {
        const QFileInfo file(m_path);
        // "2026-12-15T05:29:06Z" → "2026-12-15T05-29-06Z", as the library's damaged document is named
        const QString stamp = clock.now().toUTC().toString(Qt::ISODate).replace(u':', u'-');
        const QString base = file.path() + u'/' + file.completeBaseName() + u".damaged-"_qs + stamp;
        ExclusiveRename rename(m_files);
        ExclusiveRename::Outcome outcome;
        QString setAside;
        for (int attempt = 1; attempt <= setAsideAttempts; ++attempt) {
            setAside = base + (attempt == 1 ? QString() : u'-' + QString::number(attempt)) + u".json"_qs;
            outcome = rename.move(m_path, setAside);
            if (outcome.status != ExclusiveRename::Status::nameTaken)
                break;
        }
        const QString kept = m_values.isEmpty()
            ? u"Every setting is back to its default."_qs
            : u"Settings that could be read were kept; the others are back to their defaults."_qs;
        if (outcome.status != ExclusiveRename::Status::moved) {
            m_isBlocked = true;
            const QString reason = SystemErrors::sentence(outcome.error != 0 ? outcome.error : EEXIST);
            m_notice = u"The settings file “%1” could not be read in full, and it could not be set aside: %2 "
                       u"Settings changed now are not kept after Glimpsehold quits."_qs
                           .arg(m_path, reason);
            qCWarning(settingsLog) << "Damaged settings not set aside:" << m_path << ":" << reason;
            return;
        }
        m_notice = u"The settings file could not be read in full and has been set aside as “%1”. "_qs.arg(setAside)
            + kept;
        qCWarning(settingsLog) << "Damaged settings set aside as" << setAside;
        if (m_values.isEmpty())
            return;
        if (const int error = AtomicFile::replace(m_path, encoded(m_values), FileCalls::privateFile, m_files);
            error != 0)
            qCWarning(settingsLog) << "Settings not saved to" << m_path << ":" << SystemErrors::sentence(-error);
    }

    QString m_path;
    FileCalls &m_files;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    std::optional<QString> m_notice;
    bool m_isBlocked = false;
};

SettingsUserDefaults::SettingsUserDefaults(const QString &filePath, FileCalls &files, Clock &clock)
    : m_file(File::open(QDir::cleanPath(QDir::current().absoluteFilePath(filePath)), files, clock))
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

std::optional<QString> SettingsUserDefaults::takeReadNotice()
{
    return m_file->takeNotice();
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
