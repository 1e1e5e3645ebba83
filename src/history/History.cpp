#include "history/History.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quillet {

namespace fs = std::filesystem;

namespace {

// A file that was missing or empty before a rewrite held nothing worth a backup; what
// the rewrite made is kept as bytes when it is no bigger than this.
constexpr std::int64_t kMaxBytesKept = 1 << 20;

void RemoveFile(const std::string& path) {
    std::error_code error;
    if (!path.empty())
        fs::remove(path, error);
}

// True when the two files hold the same bytes and are small enough to compare at once.
bool SameSmallContent(const std::string& a, const std::string& b) {
    const FileStamp first = StampOf(a);
    const FileStamp second = StampOf(b);
    if (first.size != second.size || first.size > kMaxBytesKept)
        return false;
    std::string bytesA;
    std::string bytesB;
    return ReadFileRange(a, 0, first.size, bytesA) && ReadFileRange(b, 0, second.size, bytesB) &&
           bytesA == bytesB;
}

} // namespace

// What one step did to one file, and how to take it back or make it again. Each
// operation either succeeds or leaves the file as it was.
struct History::FileStep {
    explicit FileStep(std::string file) : path(std::move(file)) {}
    virtual ~FileStep() = default;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    // Whether what the step keeps on disk is still as it was made.
    virtual bool Intact() const { return true; }
    // Whether the file still holds what the step left in it: the step done (done) or
    // taken back. A change in the same instant may leave the stamp as it was.
    virtual bool Holds(bool /*done*/) const { return true; }
    // The disk its backup takes.
    virtual std::int64_t BackupSize() const { return 0; }
    std::string path;
    // The file as the last Undo or Redo left it, noted under the lock of the file then
    // at path; not noted when the file stayed the one Take holds locked.
    FileStamp left;
};

namespace {

// A write in place: the span's bytes and the file's size before and after.
struct RangeStep : History::FileStep {
    RangeStep(std::string file, std::int64_t at, std::string was, std::int64_t wasSize,
              std::string is, std::int64_t isSize)
        : FileStep(std::move(file)), offset(at), oldBytes(std::move(was)), oldSize(wasSize),
          newBytes(std::move(is)), newSize(isSize) {}

    bool Put(const std::string& bytes, std::int64_t size, const std::string& otherBytes,
             std::int64_t otherSize) {
        if (WriteFileRange(path, offset, bytes, size))
            return true;
        // Part of it may have been written: the other version covers the same span. The
        // step failed either way.
        static_cast<void>(WriteFileRange(path, offset, otherBytes, otherSize));
        return false;
    }
    bool Undo() override { return Put(oldBytes, oldSize, newBytes, newSize); }
    bool Redo() override { return Put(newBytes, newSize, oldBytes, oldSize); }
    bool Holds(bool done) const override {
        const std::string& bytes = done ? newBytes : oldBytes;
        std::string now;
        return ReadFileRange(path, offset, static_cast<std::int64_t>(bytes.size()), now) &&
               now == bytes;
    }

    std::int64_t offset;
    std::string oldBytes;
    std::int64_t oldSize;
    std::string newBytes;
    std::int64_t newSize;
};

// A rewrite of the whole file: the version not on disk waits in a backup file.
// The backup is noted as it was made (identity, size, time) and installed only as
// that: one that another program replaced or wrote is never made the file.
struct BackupStep : History::FileStep {
    BackupStep(std::string file, std::string kept, FileStamp made)
        : FileStep(std::move(file)), backup(std::move(kept)), backupMade(made) {}
    ~BackupStep() override { RemoveFile(backup); }

    bool Exchange() {
        WriteNote note;
        std::string other = ExchangeWithBackup(path, backup, &note);
        if (other.empty())
            return false;
        backup = std::move(other);
        backupMade = note.kept;
        left = note.after;
        return true;
    }
    bool Undo() override { return Exchange(); }
    bool Redo() override { return Exchange(); }
    bool Intact() const override { return IsBackupAsMade(backup, backupMade); }
    std::int64_t BackupSize() const override { return backupMade.size; }

    std::string backup;
    FileStamp backupMade;
};

// Narrows a span that kept its length to the bytes that differ.
void Narrow(std::int64_t& offset, std::string& was, std::string& is) {
    if (was.size() != is.size())
        return;
    std::size_t first = 0;
    while (first < was.size() && was[first] == is[first])
        ++first;
    std::size_t end = was.size();
    while (end > first && was[end - 1] == is[end - 1])
        --end;
    was = was.substr(first, end - first);
    is = is.substr(first, end - first);
    offset += static_cast<std::int64_t>(first);
}

} // namespace

History::History() = default;

History::~History() {
    Drop();
}

PendingChange History::BeforeRewrite(const std::string& path) {
    PendingChange change;
    change.path = path;
    change.before = StampOf(path);
    change.backup = NewBackupName(path);
    return change;
}

bool History::Record(const std::string& name, std::vector<PendingChange> changes,
                     std::string* lostPath) {
    Step step;
    step.name = name;
    // A change that cannot be taken back drops the history, and with it every backup
    // this command made.
    const auto lose = [&](const std::string& path) {
        if (lostPath)
            *lostPath = path;
        for (const PendingChange& other : changes)
            RemoveFile(other.backup);
        Drop();
        return false;
    };
    for (PendingChange& change : changes) {
        // What the writer noted under the lock holds; another program may have written
        // the file since.
        const bool spanNoted = change.note.noted && change.note.offset >= 0;
        if (change.note.noted)
            change.before = change.note.before;
        if (spanNoted) {
            change.offset = change.note.offset;
            change.length = static_cast<std::int64_t>(change.note.bytes.size());
            change.oldBytes = change.note.formerBytes;
        }
        const FileStamp after = change.note.after.exists ? change.note.after : StampOf(change.path);
        if (after == change.before) {
            RemoveFile(change.backup); // nothing was written
            continue;
        }
        // Steps before this one fit the file only if nothing else wrote it since.
        if (const auto it = m_stamps.find(change.path);
            it != m_stamps.end() && !(it->second == change.before))
            ForgetStepsOf(change.path);
        m_stamps[change.path] = after;
        std::int64_t& largest = m_largest[change.path];
        largest = std::max({largest, change.before.size, after.size});

        std::error_code error;
        if (!change.backup.empty() && fs::exists(change.backup, error)) {
            if (SameSmallContent(change.backup, change.path)) {
                RemoveFile(change.backup); // rewritten with the bytes it held
                continue;
            }
            const FileStamp made =
                change.note.kept.exists ? change.note.kept : LinkStampOf(change.backup);
            step.files.push_back(std::make_unique<BackupStep>(change.path, change.backup, made));
            continue;
        }
        std::int64_t offset = change.offset;
        std::int64_t length = change.length;
        const bool wasEmpty = !change.backup.empty() && change.before.size == 0;
        if (wasEmpty) {
            offset = 0;
            length = after.size;
        }
        if (!change.backup.empty() && !wasEmpty) {
            // No former content was kept. Where the command did not rewrite the file,
            // another program changed it meanwhile: the steps before no longer fit it.
            if (!change.rewritten) {
                ForgetStepsOf(change.path);
                continue;
            }
            // The copy could not be made (a full disk): the change cannot be taken back.
            return lose(change.path);
        }
        // A write in place leaves the size it means to: anything else is another
        // program's change meeting this one, and no span describes it.
        const std::int64_t expected = change.offset == change.before.size
                                          ? change.before.size + change.length
                                          : change.before.size;
        if (!wasEmpty && after.size != expected && change.before.exists) {
            ForgetStepsOf(change.path);
            continue;
        }
        // What the writer wrote, or what the span holds now when it noted nothing.
        std::string now = change.note.bytes;
        if (!spanNoted &&
            (length > kMaxBytesKept || !ReadFileRange(change.path, offset, length, now)))
            return lose(change.path);
        std::string was = wasEmpty ? std::string() : change.oldBytes;
        const std::int64_t oldSize = change.before.size;
        if (was == now && oldSize == after.size)
            continue; // the same bytes again
        Narrow(offset, was, now);
        step.files.push_back(std::make_unique<RangeStep>(change.path, offset, std::move(was),
                                                         oldSize, std::move(now), after.size));
    }
    if (step.files.empty())
        return true;
    Discard(m_redo, m_redo.size());
    m_undo.push_back(std::move(step));
    if (m_undo.size() > kMaxSteps)
        Discard(m_undo, m_undo.size() - kMaxSteps);
    KeepWithinBound();
    return true;
}

void History::KeepWithinBound() {
    if (m_backupBound <= 0)
        return;
    const auto backups = [](const std::vector<Step>& steps) {
        std::int64_t size = 0;
        for (const Step& step : steps)
            for (const auto& file : step.files)
                size += file->BackupSize();
        return size;
    };
    std::int64_t files = 0;
    for (const auto& [path, stamp] : m_stamps) {
        std::int64_t& largest = m_largest[path];
        largest = std::max(largest, stamp.size);
        files += largest;
    }
    const double bound =
        std::max(static_cast<double>(files) * m_backupBound, static_cast<double>(m_backupFloor));
    std::int64_t used = backups(m_undo) + backups(m_redo);
    std::size_t drop = 0;
    while (static_cast<double>(used) > bound && drop + 1 < m_undo.size()) {
        for (const auto& file : m_undo[drop].files)
            used -= file->BackupSize();
        ++drop;
    }
    if (drop > 0) {
        Discard(m_undo, drop);
        m_letGo = true;
    }
}

std::string History::UndoName() const {
    return m_undo.empty() ? std::string() : m_undo.back().name;
}

std::string History::RedoName() const {
    return m_redo.empty() ? std::string() : m_redo.back().name;
}

History::Outcome History::Undo() {
    return Take(m_undo, m_redo, true);
}

History::Outcome History::Redo() {
    return Take(m_redo, m_undo, false);
}

History::Outcome History::Take(std::vector<Step>& from, std::vector<Step>& to, bool undo) {
    if (from.empty())
        return {};
    Step& step = from.back();
    std::vector<FileLock> locks;
    if (std::string busy = LockFiles(step, locks); !busy.empty())
        return {Outcome::Kind::Busy, std::move(busy)};
    // A backup that is not as it was made is never installed; since it can no longer be
    // trusted, neither can the steps around it.
    for (const auto& file : step.files) {
        if (!file->Intact()) {
            Outcome refused{Outcome::Kind::BackupChanged, file->path};
            Drop();
            return refused;
        }
    }
    for (const auto& file : step.files) {
        file->left = {};
        if (!(StampOf(file->path) == m_stamps[file->path]) || !file->Holds(undo)) {
            // That step and every one behind it no longer fit the files.
            Outcome refused{Outcome::Kind::Changed, file->path};
            Discard(from, from.size());
            return refused;
        }
    }
    // Undo takes the files back last first, Redo makes them again first first; when one
    // fails, those already done are put back.
    const std::size_t count = step.files.size();
    const auto file = [&](std::size_t n) -> FileStep& {
        return *step.files[undo ? count - 1 - n : n];
    };
    const auto apply = [](FileStep& f, bool back) { return back ? f.Undo() : f.Redo(); };
    for (std::size_t n = 0; n < count; ++n) {
        if (!apply(file(n), undo)) {
            for (std::size_t m = n; m-- > 0;)
                apply(file(m), !undo);
            Restamp(step);
            return {Outcome::Kind::Failed, file(n).path};
        }
    }
    Restamp(step);
    to.push_back(std::move(step));
    from.pop_back();
    KeepWithinBound();
    return {Outcome::Kind::Done, {}};
}

void History::Drop() {
    Discard(m_undo, m_undo.size());
    Discard(m_redo, m_redo.size());
    m_stamps.clear();
    m_largest.clear();
    m_letGo = false;
}

std::string History::LockFiles(const Step& step, std::vector<FileLock>& locks) {
    locks.reserve(step.files.size());
    for (std::size_t i = 0; i < step.files.size(); ++i) {
        const std::string& path = step.files[i]->path;
        // A file's lock is taken once: a second Acquire would wait for the first.
        if (std::any_of(step.files.begin(), step.files.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](const auto& file) { return file->path == path; }))
            continue;
        // A missing file or one that cannot be opened is left to the checks that follow.
        if (locks.emplace_back().Acquire(path, false) == FileLock::Status::Busy)
            return path;
    }
    return {};
}

void History::ForgetStepsOf(const std::string& path) {
    for (std::size_t i = m_undo.size(); i-- > 0;) {
        const auto& files = m_undo[i].files;
        if (std::any_of(files.begin(), files.end(),
                        [&](const auto& file) { return file->path == path; })) {
            Discard(m_undo, i + 1);
            return;
        }
    }
}

void History::Restamp(const Step& step) {
    for (const auto& file : step.files)
        m_stamps[file->path] = file->left.exists ? file->left : StampOf(file->path);
}

// Removes the first count steps (the oldest of the undo list); their backups go.
void History::Discard(std::vector<Step>& steps, std::size_t count) {
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(count));
}

StepRecorder::StepRecorder(History& history, std::string name)
    : m_history(history), m_name(std::move(name)) {}

StepRecorder::~StepRecorder() {
    if (!m_committed)
        static_cast<void>(Commit());
}

WriteNote* StepRecorder::Writes(const std::string& path) {
    // Where and what is written comes in the note; the stamp before stands for the file
    // when the writer notes nothing (it failed).
    PendingChange& change = m_changes.emplace_back();
    change.path = path;
    change.before = StampOf(path);
    change.offset = change.before.size;
    return &change.note;
}

WriteNote* StepRecorder::Rewrites(const std::string& path, std::string& keepOldAs) {
    PendingChange& change = m_changes.emplace_back(m_history.BeforeRewrite(path));
    keepOldAs = change.backup;
    return &change.note;
}

bool StepRecorder::Commit(std::string* lostPath) {
    if (m_committed)
        return true;
    m_committed = true;
    std::vector<PendingChange> changes;
    changes.reserve(m_changes.size());
    for (PendingChange& change : m_changes) {
        // A rewrite went through when its writer noted the file as it left it.
        if (!change.backup.empty())
            change.rewritten = change.note.after.exists;
        changes.push_back(std::move(change));
    }
    m_changes.clear();
    return m_history.Record(m_name, std::move(changes), lostPath);
}

} // namespace quillet
