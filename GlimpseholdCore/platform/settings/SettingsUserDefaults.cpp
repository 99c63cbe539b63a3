#include "platform/settings/SettingsUserDefaults.h"

#include "platform/files/AtomicFile.h"
#include "platform/time/Clock.h"
#include "platform/settings/DefaultsJson.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemErrors.h"
#include "platform/process/ThreadHandOff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(settingsLog, "local.glimpsehold.native.settings")

// Names tried for a damaged file set aside in one second.
constexpr int setAsideAttempts = 100;
// Links followed from the settings file before it counts as a loop, as the kernel counts.
constexpr int maxLinkHops = 40;

QByteArray encoded(const QVariantMap &values)
{
    return DefaultsJson::fileText(values);
}

// Whether the file would hold the same either way.
bool isSameSetting(const QVariant &stored, const QVariant &value)
{
    return DefaultsJson::toJson(stored) == DefaultsJson::toJson(value);
}

// The file a write replaces: the settings file itself, or the file its
// symbolic links lead to, which may not exist yet. ELOOP for a loop.
struct WriteTarget {
    QString path;
    bool isLinked = false;
    int error = 0;
};

WriteTarget writeTarget(const QString &path)
{
    QString current = path;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        // What the link says, as it says it (Qt answers nothing for a link that leads nowhere).
        char text[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), text, sizeof text);
        if (length < 0)
            return {current, hop > 0, errno == EINVAL || errno == ENOENT ? 0 : errno};
        const QString target = QFile::decodeName(QByteArray(text, length));
        current = QDir::cleanPath(QFileInfo(current).dir().filePath(target));
    }
    return {current, true, ELOOP};
}

// Whether a write can replace the file at `target`, a link's target: 0 or a
// negative errno.
int linkTargetWritable(const QString &target, FileCalls &files)
{
    const QFileInfo file(target);
    if (file.isDir())
        return -EISDIR;
    const QFileInfo folder(file.path());
    if (!folder.exists())
        return -ENOENT;
    if (!folder.isDir())
        return -ENOTDIR;
    return files.accessWrite(QFile::encodeName(folder.filePath()));
}

} // namespace

// The values of one file, shared by every object over it in this process.
class SettingsUserDefaults::File {
public:
    File(QString path, FileCalls &files, Clock &clock) : m_path(std::move(path)), m_files(files), m_clock(clock)
    {
        m_writer.setMaxThreadCount(1);
        const WriteTarget target = writeTarget(m_path);
        m_target = target.path;
        // A write a crash cut short left its hidden file; the settings themselves are whole.
        const QFileInfo file(m_target);
        const QDir folder = file.dir();
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (AtomicFile::isTemporaryName(name, file.fileName()))
                m_files.unlink(QFile::encodeName(folder.filePath(name)));
        }
        if (target.isLinked)
            checkLinkTarget(target.error != 0 ? -target.error : linkTargetWritable(m_target, m_files));
        read(clock);
        // Every way out of the event loop passes here, also the one that ends
        // with _Exit when background work does not stop in time.
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, &m_quitWatch, [this] { quitting(); },
                             Qt::DirectConnection);
    }

    ~File() { flush(); }

    File(const File &) = delete;
    File &operator=(const File &) = delete;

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
        {
            const std::lock_guard lock(m_mutex);
            if (value) {
                if (const auto stored = m_values.constFind(key);
                    stored != m_values.cend() && isSameSetting(*stored, *value))
                    return;
                m_values.insert(key, *value);
            } else if (m_values.remove(key) == 0) {
                return;
            }
        }
        if (m_isBlocked)
            return; // a file that must not or cannot be written keeps the change in memory
        m_hasUnwritten = true;
        if (m_writesAtOnce) {
            flush();
            return;
        }
        if (m_writeTimer == 0)
            m_writeTimer = m_clock.schedule(writeDelay, [this] {
                m_writeTimer = 0;
                startWrite();
            });
    }

    void flush()
    {
        if (m_writeTimer != 0)
            m_clock.cancel(std::exchange(m_writeTimer, 0));
        startWrite();
        ThreadHandOff::waitForDone(m_writer);
    }

    // One object per file for as long as anything uses it.
    static std::shared_ptr<File> open(const QString &path, FileCalls &files, Clock &clock)
    {
        const std::lock_guard lock(registryMutex());
        if (std::shared_ptr<File> shared = registry().value(path).lock())
            return shared;
        auto file = std::make_shared<File>(path, files, clock);
        registry().insert(path, file);
        return file;
    }

    static std::shared_ptr<File> find(const QString &path)
    {
        const std::lock_guard lock(registryMutex());
        return registry().value(path).lock();
    }

private:
    static std::mutex &registryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static QHash<QString, std::weak_ptr<File>> &registry()
    {
        static QHash<QString, std::weak_ptr<File>> files;
        return files;
    }

    // What waits is written now; the event loop that would time the next
    // write is ending, so each later change is written as it comes.
    void quitting()
    {
        flush();
        m_writesAtOnce = true;
    }

    // The latest values go to the writer's thread; a write that a newer one
    // overtook before it started is skipped.
    void startWrite()
    {
        if (!m_hasUnwritten)
            return;
        m_hasUnwritten = false;
        QByteArray bytes;
        {
            const std::lock_guard lock(m_mutex);
            bytes = encoded(m_values);
        }
        const quint64 number = ++*m_latest;
        ThreadHandOff::start(m_writer, [bytes = std::move(bytes), target = m_target, &files = m_files,
                                        latest = m_latest, number] {
            if (latest->load() != number)
                return;
            // Made private to the user, as the XDG folders are.
            int error = files.makeFolders(QFileInfo(target).path(), FileCalls::privateFolder);
            if (error == 0)
                error = AtomicFile::replace(target, bytes, FileCalls::privateFile, files);
            // Writing settings never fails for the caller: the values stay in
            // memory and reach the file with the next write.
            if (error != 0)
                qCWarning(settingsLog) << "Settings not saved to" << target << ":" << SystemErrors::sentence(-error);
        });
    }

    // Writes go to the link's target, never over the link: where they can't,
    // the settings work for this run only, and the launch says so.
    void checkLinkTarget(int error)
    {
        if (error == 0)
            return;
        m_isBlocked = true;
        const QString reason = SystemErrors::sentence(-error);
        m_notice = u"The settings file “%1” is a link to “%2”, which can’t be written: %3 "
                   u"Settings changed now are not kept after Glimpsehold quits."_qs.arg(m_path, m_target, reason);
        qCWarning(settingsLog) << "Settings link target can't be written:" << m_target << ":" << reason;
    }

    void read(Clock &clock)
    {
        const std::optional<QByteArray> bytes = RegularFile::contents(m_target);
        if (!bytes)
            return;
        DefaultsJson::ReadObject read = DefaultsJson::readObject(*bytes);
        m_values = std::move(read.values);
        if (!read.isWhole && !m_isBlocked)
            setAside(clock);
    }

    // What could not be read may still be mended by hand: the damaged file
    // is kept beside the settings before anything writes them again, and
    // what could be read is written back at once, so the next launch has it
    // whether or not a setting changes meanwhile. Behind a link, the file it
    // leads to is set aside beside itself, and the link keeps leading there.
    void setAside(Clock &clock)
    {
        const QFileInfo file(m_target);
        // "2026-12-15T05:29:06Z" → "2026-12-15T05-29-06Z", as the library's damaged document is named
        const QString stamp = clock.now().toUTC().toString(Qt::ISODate).replace(u':', u'-');
        const QString base = file.path() + u'/' + file.completeBaseName() + u".damaged-"_qs + stamp;
        ExclusiveRename rename(m_files);
        ExclusiveRename::Outcome outcome;
        QString setAside;
        for (int attempt = 1; attempt <= setAsideAttempts; ++attempt) {
            setAside = base + (attempt == 1 ? QString() : u'-' + QString::number(attempt)) + u".json"_qs;
            outcome = rename.move(m_target, setAside);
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
        if (const int error = AtomicFile::replace(m_target, encoded(m_values), FileCalls::privateFile, m_files);
            error != 0)
            qCWarning(settingsLog) << "Settings not saved to" << m_target << ":" << SystemErrors::sentence(-error);
    }

    QString m_path;
    // The file written: m_path, or the file its links lead to.
    QString m_target;
    FileCalls &m_files;
    Clock &m_clock;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    std::optional<QString> m_notice;
    bool m_isBlocked = false;
    // Touched on the GUI thread only, as the changes are made there.
    bool m_hasUnwritten = false;
    bool m_writesAtOnce = false;
    Clock::TimerId m_writeTimer = 0;
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool m_writer;
    QObject m_quitWatch;
};

namespace {

QString absolutePath(const QString &filePath)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(filePath));
}

} // namespace

SettingsUserDefaults::SettingsUserDefaults(const QString &filePath, FileCalls &files, Clock &clock)
    : m_file(File::open(absolutePath(filePath), files, clock))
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

void SettingsUserDefaults::flush()
{
    m_file->flush();
}

void SettingsUserDefaults::flushOpenFile(const QString &filePath)
{
    if (const std::shared_ptr<File> file = File::find(absolutePath(filePath)))
        file->flush();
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
