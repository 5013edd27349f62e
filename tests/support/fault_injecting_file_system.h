#ifndef VY_TESTS_SUPPORT_FAULT_INJECTING_FILE_SYSTEM_H_
#define VY_TESTS_SUPPORT_FAULT_INJECTING_FILE_SYSTEM_H_

// A file system for the store's tests that wraps the real one, fails the
// calls a test chooses, writes down every call, and keeps what a power cut
// would leave of the files it wrote: only what was synced, the file's
// contents by its own sync and its name by a sync of its directory.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/files.h"

namespace vy::test_support {

class FaultInjectingFileSystem : public platform::FileSystem {
 public:
  // Every kind of call, each counted on its own.
  enum class Call {
    kRead,
    kCreateDirectory,
    kLock,
    kCreateTemporary,
    kAppend,
    kSync,
    kClose,
    kRename,
    kSyncDirectory,
  };
  static constexpr Call kEveryCall[] = {
      Call::kRead, Call::kCreateDirectory, Call::kLock,   Call::kCreateTemporary, Call::kAppend,
      Call::kSync, Call::kClose,           Call::kRename, Call::kSyncDirectory};

  static const char* NameOf(Call call) {
    static const char* const names[] = {"read", "mkdir", "lock",   "create",        "append",
                                        "sync", "close", "rename", "sync directory"};
    return names[static_cast<int>(call)];
  }

  // The files that exist in `directory` now count as synced, as they would
  // be after a clean shutdown.
  explicit FaultInjectingFileSystem(const std::string& directory) {
    if (!Exists(directory)) return;
    for (const std::string& name : Entries(directory)) {
      const std::string path = directory + "/" + name;
      const int node = NewNode(ReadFile(path));
      nodes_[node].synced = nodes_[node].written;
      live_[path] = node;
      durable_[path] = node;
    }
  }

  // Fails the `nth` call of `kind` from now on, counting from 1.
  void FailCall(Call kind, int nth) { failing_[kind] = calls_[kind] + nth; }
  // Lets `calls` more calls of any kind through, then fails every call as a
  // machine without power would, doing nothing.
  void CutPowerAfter(int calls) { calls_left_ = calls; }
  bool power_cut() const { return calls_left_ == 0; }
  int calls(Call kind) const {
    auto found = calls_.find(kind);
    return found == calls_.end() ? 0 : found->second;
  }
  // "lock vy", "read profile.json", ..., "unlock vy": each call by its kind
  // and the last part of its path, in order.
  const std::vector<std::string>& trace() const { return trace_; }

  // Puts every file this file system wrote back to what a power cut would
  // have left of it: its synced contents under a synced name, or nothing.
  void LoseWhatWasNotSynced() {
    std::map<std::string, int> names = live_;
    names.insert(durable_.begin(), durable_.end());
    for (const auto& entry : names) {
      const std::string& path = entry.first;
      auto durable = durable_.find(path);
      if (durable == durable_.end()) {
        std::remove(path.c_str());
      } else {
        WriteFile(path, nodes_[durable->second].synced);
      }
    }
    live_ = durable_;
  }

  Error ReadWholeFile(const std::string& path, std::string* contents) override {
    if (Error error = Enter(Call::kRead, path); !error.ok()) return error;
    return base_->ReadWholeFile(path, contents);
  }

  Error CreateDirectoryIfMissing(const std::string& path, unsigned mode, bool* created) override {
    if (Error error = Enter(Call::kCreateDirectory, path); !error.ok()) return error;
    return base_->CreateDirectoryIfMissing(path, mode, created);
  }

  Error LockDirectory(const std::string& directory,
                      std::unique_ptr<platform::DirectoryLock>* lock) override {
    if (Error error = Enter(Call::kLock, directory); !error.ok()) return error;
    std::unique_ptr<platform::DirectoryLock> held;
    if (Error error = base_->LockDirectory(directory, &held); !error.ok()) return error;
    *lock = std::make_unique<TracedLock>(std::move(held), &trace_);
    return Error();
  }

  Error CreateTemporaryFile(const platform::DirectoryLock& lock, const std::string& path,
                            unsigned new_file_mode,
                            std::unique_ptr<platform::TemporaryFile>* file) override {
    if (Error error = Enter(Call::kCreateTemporary, path); !error.ok()) return error;
    std::unique_ptr<platform::TemporaryFile> created;
    if (Error error = base_->CreateTemporaryFile(lock, path, new_file_mode, &created);
        !error.ok()) {
      return error;
    }
    const int node = NewNode("");
    live_[created->name()] = node;
    *file = std::make_unique<WatchedFile>(this, std::move(created), node);
    return Error();
  }

  Error RenameOver(platform::TemporaryFile* file) override {
    auto* watched = static_cast<WatchedFile*>(file);
    if (Error error = Enter(Call::kRename, file->path()); !error.ok()) return error;
    if (Error error = base_->RenameOver(watched->base()); !error.ok()) return error;
    // Keyed by the path as the store names it: a link's target, which
    // Windows names in a form of its own, is not followed here.
    live_[file->path()] = watched->node();
    live_.erase(file->name());
    watched->MarkRenamed();
    return Error();
  }

  Error SyncDirectory(const std::string& directory, const std::string& path) override {
    if (Error error = Enter(Call::kSyncDirectory, directory); !error.ok()) return error;
    if (Error error = base_->SyncDirectory(directory, path); !error.ok()) return error;
    // The directory of the file whose save this finishes, named as the
    // keys are.
    const std::string synced = platform::DirectoryOf(path);
    for (auto it = durable_.begin(); it != durable_.end();) {
      it = platform::DirectoryOf(it->first) == synced ? durable_.erase(it) : std::next(it);
    }
    for (const auto& [name, node] : live_) {
      if (platform::DirectoryOf(name) == synced) durable_[name] = node;
    }
    return Error();
  }

 private:
  // What a file holds: all that was written to it, and the part of that
  // which its last sync made durable.
  struct Node {
    std::string written;
    std::string synced;
  };

  // The real lock, which tells the trace when it is let go.
  class TracedLock : public platform::DirectoryLock {
   public:
    TracedLock(std::unique_ptr<platform::DirectoryLock> held, std::vector<std::string>* trace)
        : DirectoryLock(held->directory()), held_(std::move(held)), trace_(trace) {}
    ~TracedLock() override { trace_->push_back("unlock " + LastPart(directory())); }

   private:
    std::unique_ptr<platform::DirectoryLock> held_;
    std::vector<std::string>* trace_;
  };

  class WatchedFile : public platform::TemporaryFile {
   public:
    WatchedFile(FaultInjectingFileSystem* owner, std::unique_ptr<platform::TemporaryFile> base,
                int node)
        : TemporaryFile(base->path(), base->target(), base->name()),
          owner_(owner),
          base_(std::move(base)),
          node_(node) {}
    ~WatchedFile() override {
      // The real file removes itself unless it was renamed.
      if (!renamed_) owner_->live_.erase(name());
    }

    Error Append(std::string_view contents) override {
      if (Error error = owner_->Enter(Call::kAppend, path()); !error.ok()) return error;
      if (Error error = base_->Append(contents); !error.ok()) return error;
      owner_->nodes_[node_].written += contents;
      return Error();
    }
    Error Sync() override {
      if (Error error = owner_->Enter(Call::kSync, path()); !error.ok()) return error;
      if (Error error = base_->Sync(); !error.ok()) return error;
      owner_->nodes_[node_].synced = owner_->nodes_[node_].written;
      return Error();
    }
    Error Close() override {
      if (Error error = owner_->Enter(Call::kClose, path()); !error.ok()) return error;
      return base_->Close();
    }

    platform::TemporaryFile* base() { return base_.get(); }
    int node() const { return node_; }
    void MarkRenamed() { renamed_ = true; }

   private:
    FaultInjectingFileSystem* owner_;
    std::unique_ptr<platform::TemporaryFile> base_;
    int node_;
    bool renamed_ = false;
  };

  // Windows names a link's target with "\\", and it comes to the
  // directory's sync that way.
  static std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  int NewNode(std::string contents) {
    nodes_.push_back({std::move(contents), ""});
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Counts the call and says whether it fails, in the system's form.
  Error Enter(Call kind, const std::string& path) {
    trace_.push_back(std::string(NameOf(kind)) + " " + LastPart(path));
    const int count = ++calls_[kind];
    if (calls_left_ == 0)
      return Error::Failure(std::string(NameOf(kind)) + " " + path + ": power cut");
    if (calls_left_ > 0) --calls_left_;
    auto failing = failing_.find(kind);
    if (failing != failing_.end() && failing->second == count) {
      return Error::Failure(std::string(NameOf(kind)) + " " + path + ": injected failure");
    }
    return Error();
  }

  platform::FileSystem* base_ = platform::SystemFileSystem();
  std::vector<Node> nodes_;
  // Each file's path and its contents: as the running program sees them,
  // and as the device holds them.
  std::map<std::string, int> live_;
  std::map<std::string, int> durable_;
  std::map<Call, int> calls_;
  std::map<Call, int> failing_;
  int calls_left_ = -1;  // no power cut
  std::vector<std::string> trace_;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_FAULT_INJECTING_FILE_SYSTEM_H_
