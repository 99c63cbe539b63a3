/*
 * Keeps the state of a form that names captures and exports them one by one into a chosen folder.
 * Ids and their positions are settled at construction, but activeIDs() asks the library again on
 * each call, so a capture that has left the Inbox drops out of the picture, the draft and the
 * export. Edits of name or folder go through draftTarget() to the draft saver, whose failures come
 * back as the shown error. save() writes the draft first, then raises the saving flag, which holds
 * off new drafts and a second save until the run ends.
 */
#include "services/tray/TraySaveSession.h"

#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "models/TraySaveFormRules.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayLog.h"

#include <algorithm>

namespace glimpsehold {

namespace {

// The form without its folder list.
constexpr qreal formHeightWithoutList = 196;

} // namespace

TraySaveSession::TraySaveSession(const QList<QUuid> &ids, LibraryModel &library, Clock &clock, QObject *parent)
    : QObject(parent), m_library(library), m_drafts(library, clock)
{
    // A position becomes a file number, so A, B, A is reduced to A, B, and an id outside the Inbox
    // takes up no number.
    for (const QUuid &id : ids) {
        if (!m_recordIDs.contains(id) && library.isInInbox(id))
            m_recordIDs.append(id);
    }
    const std::optional<ScreenshotRecord> first =
        m_recordIDs.isEmpty() ? std::nullopt : library.record(m_recordIDs.first());
    if (first && !first->hasAutomaticName())
        m_name = first->name;

    // The first capture's own draft folder wins over the last one used; with neither, the
    // destination stays unset and save() returns false.
    const std::optional<QString> startingFolder = first && first->draftDestinationPath
        ? first->draftDestinationPath
        : library.folderPreferences().lastDestinationPath;
    if (startingFolder) {
        m_destinationURL = PathNames::standardized(*startingFolder);
        m_folderChoices.append(*m_destinationURL);
    }
    // The starting folder stays in front: with /a chosen and /b, /a recent, the list is /a, /b.
    for (const QString &recent : library.folderPreferences().recentFolderPaths) {
        const QString folder = PathNames::standardized(recent);
        if (!m_folderChoices.contains(folder))
            m_folderChoices.append(folder);
    }

    // This also hears of delayed writes after typing, where no caller waits for a result;
    // m_draftFailure carries the text back to flushDraft().
    connect(&m_drafts, &DraftSaver::failed, this, [this](const GlimpseholdError &failure) {
        m_draftFailure = u"Your draft couldn’t be saved: "_qs + failure.message();
        setError(m_draftFailure);
    });
}

TraySaveSession::~TraySaveSession() = default;

void TraySaveSession::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    // Without a target the new name still shows, but no draft is written.
    if (const auto target = draftTarget())
        m_drafts.edit(*target, m_name, std::nullopt, draftDestination());
}

void TraySaveSession::setIsChoosingFolder(bool choosing)
{
    if (choosing == m_isChoosingFolder)
        return;
    m_isChoosingFolder = choosing;
    emit isChoosingFolderChanged();
}

void TraySaveSession::setFocusResetRequest(int request)
{
    if (request == m_focusResetRequest)
        return;
    m_focusResetRequest = request;
    emit focusResetRequestChanged();
}

QList<QUuid> TraySaveSession::activeIDs() const
{
    QList<QUuid> active;
    for (const QUuid &id : m_recordIDs) {
        if (m_library.isInInbox(id))
            active.append(id);
    }
    return active;
}

std::optional<ScreenshotRecord> TraySaveSession::preview() const
{
    const QList<QUuid> active = activeIDs();
    return active.isEmpty() ? std::nullopt : m_library.record(active.first());
}

bool TraySaveSession::canSave() const
{
    // The name check comes last because it may build every numbered name.
    return !activeIDs().isEmpty() && !m_isSaving && !m_isChoosingFolder && !m_didSave && !m_library.isReadOnly()
        && !validationMessage();
}

std::optional<QString> TraySaveSession::validationMessage() const
{
    if (const auto problem = FilenameRules::problemWith(m_name))
        return problem;
    if (!isSeveral())
        return std::nullopt;
    // Numbering makes each name longer: the last one may pass no more.
    const QString stem = FilenameRules::validatedStem(m_name);
    // Positions of captures that have left are checked too, since the numbers never close up.
    for (qsizetype position = 0; position < m_recordIDs.size(); ++position) {
        if (const auto problem = FilenameRules::problemWith(filename(stem, position)))
            return problem;
    }
    return std::nullopt;
}

std::optional<QString> TraySaveSession::visibleError() const
{
    if (m_error)
        return m_error;
    // An empty field shows no complaint here, though canSave() still goes by validationMessage().
    if (!m_name.isEmpty())
        return validationMessage();
    return std::nullopt;
}

QString TraySaveSession::filenameHint() const
{
    // This check must come before validatedStem(), which throws on a name it refuses.
    if (validationMessage())
        return isSeveral() ? u"A shared name, numbered automatically"_qs : u".png is added automatically"_qs;
    const QString stem = FilenameRules::validatedStem(m_name);
    if (!isSeveral())
        return stem + u".png"_qs;
    return filename(stem, 0) + u".png · "_qs + filename(stem, 1) + u".png …"_qs;
}

qreal TraySaveSession::contentHeight() const
{
    if (m_didSave)
        return successHeight;
    // An error adds its own line: 196 plus the list becomes 228 plus the list.
    const qreal form = formHeightWithoutList + TraySaveFormRules::folderListHeight(m_folderChoices.size());
    return visibleError() ? form + errorLineHeight : form;
}

void TraySaveSession::chooseDestination(const QString &folder)
{
    if (folder.isEmpty()) // names no folder: it would stand for the current one
        return;
    const QString standardized = PathNames::standardized(folder);
    // The list grows before the destination changes, so a listener to destinationURLChanged finds
    // the folder among the choices.
    if (!m_folderChoices.contains(standardized))
        setFolderChoices(QStringList{standardized} + m_folderChoices);
    setDestinationURL(standardized);
    // Clearing the old error must precede the flush, or a new draft failure would be wiped at
    // once.
    setError(std::nullopt);
    flushDraft();
}

std::optional<QString> TraySaveSession::flushDraft()
{
    const auto target = draftTarget();
    if (!target)
        return std::nullopt;
    // An earlier failure must not be returned as this one's; the result relies on the failed
    // signal arriving during flush().
    m_draftFailure.reset();
    m_drafts.edit(*target, m_name, std::nullopt, draftDestination());
    m_drafts.flush();
    return m_draftFailure;
}

QCoro::Task<bool> TraySaveSession::save()
{
    if (!canSave() || !m_destinationURL)
        co_return false;
    // This has to run before setIsSaving(true), after which draftTarget() gives none. A failed
    // draft does not stop the export.
    flushDraft();
    QString stem;
    try {
        stem = FilenameRules::validatedStem(m_name);
    } catch (const GlimpseholdError &) {
        co_return false; // canSave() already refused it
    }
    setIsSaving(true);
    setError(std::nullopt);
    // Folder, ids and stem are copied because the form can change while an export is awaited; the
    // whole run keeps one name and one folder.
    const QString folder = *m_destinationURL;
    const QList<QUuid> ids = m_recordIDs;
    // The Inbox is asked anew each round, as captures can leave during an await. If B has left A,
    // B, C, the files are "Name 01" and "Name 03".
    for (qsizetype position = 0; position < ids.size(); ++position) {
        const QUuid id = ids[position];
        // Captures that left keep their numbers: the others are not renumbered.
        if (!m_library.isInInbox(id))
            continue;
        const QString numbered = filename(stem, position);
        std::optional<QString> failure;
        try {
            co_await m_library.exportRecord(id, numbered, folder);
        } catch (const UserFacingError &refusal) {
            failure = refusal.message();
        } catch (const std::exception &bug) {
            qCCritical(trayLog) << "an inline save failed unexpectedly:" << bug.what();
            failure = QString::fromUtf8(bug.what());
        }
        if (failure) {
            // If the third of three fails, this reads "Saved 2 of 3." and the reason. The reason
            // is filled in last, so a "%1" inside it is not taken for a placeholder.
            setError(m_savedCount == 0
                         ? *failure
                         : u"Saved %1 of %2. %3"_qs.arg(m_savedCount).arg(ids.size()).arg(*failure));
            setIsSaving(false);
            co_return false;
        }
        setSavedCount(m_savedCount + 1);
    }
    // Set before the saving flag drops, so canSave() stays false in between and no listener can
    // start a second run.
    setDidSave(true);
    setIsSaving(false);
    co_return true;
}

QString TraySaveSession::filename(const QString &stem, qsizetype position) const
{
    if (!isSeveral())
        return stem;
    // Two digits are a minimum, not a limit: position 0 gives "01", position 99 gives "100".
    return stem + u' ' + u"%1"_qs.arg(position + 1, 2, 10, QChar(u'0'));
}

LibraryModel::DraftDestination TraySaveSession::draftDestination() const
{
    return m_destinationURL ? LibraryModel::DraftDestination::set(*m_destinationURL)
                            : LibraryModel::DraftDestination::cleared();
}

std::optional<QUuid> TraySaveSession::draftTarget() const
{
    // During a save the export works on the same records, so no draft is aimed at them. Otherwise,
    // once A has left, the draft goes to B.
    if (m_isSaving || m_library.isReadOnly())
        return std::nullopt;
    const QList<QUuid> active = activeIDs();
    return active.isEmpty() ? std::nullopt : std::optional(active.first());
}

void TraySaveSession::setDestinationURL(const std::optional<QString> &folder)
{
    // Like the other setters, this stays silent on an equal value and assigns before emitting, so
    // a slot reads the new value.
    if (folder == m_destinationURL)
        return;
    m_destinationURL = folder;
    emit destinationURLChanged();
}

void TraySaveSession::setFolderChoices(const QStringList &folders)
{
    if (folders == m_folderChoices)
        return;
    m_folderChoices = folders;
    emit folderChoicesChanged();
}

void TraySaveSession::setIsSaving(bool saving)
{
    if (saving == m_isSaving)
        return;
    m_isSaving = saving;
    emit isSavingChanged();
}

void TraySaveSession::setSavedCount(int count)
{
    if (count == m_savedCount)
        return;
    m_savedCount = count;
    emit savedCountChanged();
}

void TraySaveSession::setDidSave(bool saved)
{
    if (saved == m_didSave)
        return;
    m_didSave = saved;
    emit didSaveChanged();
}

void TraySaveSession::setError(const std::optional<QString> &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace glimpsehold
