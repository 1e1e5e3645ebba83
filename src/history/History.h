#pragma once

#include "records/FileLock.h"
#include "records/FileRestore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

// What a writer announced to a StepRecorder it changes in one file, and what it noted.
struct PendingChange {
    std::string path;
    // The file as the writer announced the write, before it took the lock; the note's
    // stands in for it once the writer noted anything.
    FileStamp before;
    // A write in place: the span written and the bytes it held, from the note.
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::string oldBytes;
    // A rewrite of the whole file: the name under which the writer keeps the old
    // content (ReplaceFileContent's keepOldAs). Empty for a write in place.
    std::string backup;
    // A rewrite: whether the writer went through with it (it noted the file as it left
    // it), so that a change made meanwhile by another program is not taken for a
    // rewrite whose former content was lost.
    bool rewritten = true;
    // What the writer noted under the file's lock: when noted, it stands for before and
    // for the file as the writer left it.
    WriteNote note;
};

// The steps that changed the files of the open description set, to be undone and
// redone in order. A step holds for each file it changed what undoing and redoing it
// takes: the bytes of the span it wrote (an append is undone by cutting the file
// back), or, for a rewrite of the whole file, the other version of the file in a
// hidden backup file beside it. Backups are deleted when their step is dropped.
class StepRecorder;

class History {
public:
    History();
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // A command records its writes as a step through a StepRecorder.

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The name of the step that Undo or Redo would take back or make again.
    std::string UndoName() const;
    std::string RedoName() const;

    struct Outcome {
        enum class Kind {
            Done,          // the files are as before (Undo) or after (Redo) the step
            Nothing,       // there was no step
            Changed,       // a file changed since the history last wrote it: nothing done
            Failed,        // a file could not be written: every file is as it was
            Busy,          // another program holds a file's lock: nothing done, try again
            BackupChanged, // a backup is not as it was made: nothing done, history dropped
        };
        Kind kind = Kind::Nothing;
        std::string path; // the file concerned
    };
    Outcome Undo();
    Outcome Redo();

    // Forgets every step and deletes every backup.
    void Drop();

    // The most steps kept; the oldest goes first.
    static constexpr std::size_t kMaxSteps = 1000;

    // Bounds the disk the backups take together to times the size of the files the
    // steps changed (each at the largest the history saw it), and never below atLeast
    // bytes; older steps go first, the last step done always stays. times 0 sets no
    // bound. The bound when none is set: twice the files' size, at least 16 MiB.
    void SetBackupBound(double times, std::int64_t atLeast = kBackupFloor) {
        m_backupBound = times;
        m_backupFloor = atLeast;
    }
    static constexpr double kBackupBound = 2.0;
    static constexpr std::int64_t kBackupFloor = std::int64_t(16) << 20;
    // Whether steps were let go to keep within that bound since the history was last
    // dropped.
    bool LetStepsGo() const { return m_letGo; }

    struct FileStep;
    struct Step {
        std::string name;
        std::vector<std::unique_ptr<FileStep>> files;
    };

private:
    friend class StepRecorder;
    // Before a command rewrites the file at path, keeping the old content under the
    // change's backup name.
    PendingChange BeforeRewrite(const std::string& path);
    // After the command, whether or not it succeeded: what it changed becomes one step
    // named name. A change whose former content was not kept cannot be undone: the
    // history is then dropped, since its steps no longer fit the files, and false is
    // returned with the file's path in lostPath.
    bool Record(const std::string& name, std::vector<PendingChange> changes,
                std::string* lostPath = nullptr);
    // Undoes (undo) or redoes the last step of from, which then goes to to.
    Outcome Take(std::vector<Step>& from, std::vector<Step>& to, bool undo);
    // Takes the lock of every file the step wrote, so that no other program writes
    // one of them while the step is taken back or made again. Returns the path of a
    // file that another program keeps locked, empty when all are held or missing.
    static std::string LockFiles(const Step& step, std::vector<FileLock>& locks);
    // A file outside the history changed: steps that wrote it no longer fit it.
    void ForgetStepsOf(const std::string& path);
    void Restamp(const Step& step);
    static void Discard(std::vector<Step>& steps, std::size_t count);
    // Lets the oldest steps go while the backups take more disk than the bound allows.
    void KeepWithinBound();

    std::vector<Step> m_undo; // oldest first
    std::vector<Step> m_redo; // the next to redo last
    // Each file as the history last left it.
    std::map<std::string, FileStamp> m_stamps;
    // The largest size the history saw each file at.
    std::map<std::string, std::int64_t> m_largest;
    double m_backupBound = kBackupBound;
    std::int64_t m_backupFloor = kBackupFloor;
    bool m_letGo = false;
};

// One command's writes, recorded as one step when the command is done: the sink the
// command passes to every writer it calls (ChangeSink). What each writer noted under
// the lock makes the step; a write that went wrong makes none, and one whose former
// content could not be kept drops the history (History::Record). A recorder that is
// not committed commits as it goes.
class StepRecorder final : public ChangeSink {
public:
    StepRecorder(History& history, std::string name);
    ~StepRecorder();
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    WriteNote* Writes(const std::string& path) override;
    WriteNote* Rewrites(const std::string& path, std::string& keepOldAs) override;

    // Records what the writers reported as the step; false, with the file's path in
    // lostPath, when a change cannot be undone (History::Record). Once only.
    bool Commit(std::string* lostPath = nullptr);

private:
    History& m_history;
    std::string m_name;
    // One for each write a writer announced, in order; a deque keeps the notes handed
    // out where they are.
    std::deque<PendingChange> m_changes;
    bool m_committed = false;
};

} // namespace quillet
