/*
 * Runs file work on workers and brings the results back to the main thread. Start keeps one entry
 * per path in a shared map, after waiting out and answering an earlier operation on that path.
 * OnFrame later finds the finished entries, removes them and calls their callbacks. Reads of
 * resources go another way: they have no entry by path, and their callbacks run on the worker.
 */
#include "core/services/file_saver.h"

#include "core/services/saved_object.h"
#include "core/services/singleton.h"
#include "platform/scene/resources.h"

namespace {

// Somebody is waiting for a read; nobody is for a write.
constexpr Worker::Priority kReadPriority = Worker::Priority::Normal;
constexpr Worker::Priority kWritePriority = Worker::Priority::Low;

const std::string& Confined(const std::string& path) {
  // One leading slash is cut off before the check, so an absolute path is judged by what follows
  // it.
  if (!File::StaysInside(std::string_view(path).substr(path.starts_with('/')))) {
    throw ArgumentError(Format("The path {0} leaves its folder", path));
  }
  return path;
}

std::string ReadResource(const std::string& name) {
  std::optional<std::string> bytes = Resources::ReadFile(name + ".bytes");
  if (!bytes) throw IoError(Format("There is no resource {0}", name));
  return std::move(*bytes);
}

// On the caller, before the worker starts: a folder that cannot be made is the caller's failure. A path that leaves
// its folder is left for the worker to refuse.
void MakeFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Without a folder part there is nothing to make: "/a/b/c" needs "/a/b", while "c" and "/c" need
  // none.
  if (slash == std::string::npos || slash == 0) return;
  if (File::StaysInside(std::string_view(path).substr(path.starts_with('/')))) File::MakeFolder(path.substr(0, slash));
}

Value NoneOnFailure(const std::function<Value()>& work) {
  try {
    return work();
  } catch (const std::exception& error) {
    Log::Error(error.what());
    return {};
  }
}

// Keeps a callback's exception from reaching OnFrame or Start, where it would stop the remaining
// deliveries or the new operation.
void Deliver(const FileSaver::Done& callback, const Value& result) {
  try {
    if (callback) callback(result);
  } catch (const std::exception& error) {
    Log::Exception(error);
  }
}

}  // namespace

void FileSaver::WriteBytesToFileAsync(std::string data, const std::string& filePath, Done callback) {
  MakeFolderOf(filePath);
  auto write = [data = std::move(data), filePath] {
    File::WriteAtomic(Confined(filePath), data);
    return Value();
  };
  Start(filePath, kWritePriority, std::move(write), std::move(callback));
}

void FileSaver::ReadBytesToFileAsync(const std::string& filePath, Done callback) {
  Start(filePath, kReadPriority, [filePath] { return File::Read(Confined(filePath)); }, std::move(callback));
}

void FileSaver::SaveFileAsync(Value data, const std::string& filePath, Done callback) {
  MakeFolderOf(filePath);
  auto save = [data = std::move(data), filePath] {
    File::WriteAtomic(Confined(filePath), SavedObject::Encode(data));
    return Value();
  };
  Start(filePath, kWritePriority, std::move(save), std::move(callback));
}

void FileSaver::ReadFileAsync(const std::string& filePath, Done callback, Callback failCallback) {
  auto read = [filePath, failCallback = std::move(failCallback)] {
    try {
      return BinaryDeserialize(filePath);
    } catch (const std::exception&) {
      // Rethrown so that the wrapper in Start logs it and `callback` still comes with none. Start
      // may be holding the main thread until this worker ends, so `failCallback` must not wait for
      // the main thread.
      if (failCallback) failCallback();
      throw;
    }
  };
  Start(filePath, kReadPriority, std::move(read), std::move(callback), Earlier::GetsItsResult);
}

void FileSaver::WaitForFolder(const std::string& folder) {
  const Handle<FileSaver> saver = Singleton<FileSaver>();
  if (!saver) return;
  for (const auto& [path, info] : saver->_threads) {
    // The added slash keeps "save" from matching "save2/x". The folder is therefore given without
    // a closing slash.
    if (path.starts_with(folder + "/")) info->thread->Wait();
  }
}

Value FileSaver::BinaryDeserialize(const std::string& filePath) {
  return SavedObject::Decode(File::Read(Confined(filePath)));
}

Value FileSaver::BinaryDeserializeFromResource(const std::string& resourceName) {
  return NoneOnFailure([&] { return SavedObject::Decode(ReadResource(resourceName)); });
}

void FileSaver::BinaryDeserializeFromResource(const std::string& resourceName, Done callback, Callback onFail) {
  // Used twice: around the read on the caller and around the decoding on the worker, since an
  // exception cannot cross from one thread to the other. It also covers `callback`, so an
  // exception thrown there leads to `onFail` too.
  const auto guarded = [resourceName, onFail](const Callback& step) {
    try {
      step();
    } catch (const std::exception& error) {
      if (onFail) onFail();
      Log::Error("{0}\n{1}", resourceName, error.what());
    }
  };
  guarded([&] {
    const Callback decode = [callback, bytes = ReadResource(resourceName)] { callback(SavedObject::Decode(bytes)); };
    auto worker = std::make_shared<Worker>([guarded, decode] { guarded(decode); }, kReadPriority);
    // The list keeps the worker until OnFrame sees that it is done.
    if (const Handle<FileSaver> saver = Singleton<FileSaver>()) saver->resourceWorkers_.Add(std::move(worker));
  });
}

void FileSaver::Start(const std::string& filePath, Worker::Priority priority, std::function<Value()> work,
                      Done callback, Earlier earlier) {
  const Ref<FileSaver> saver = Singleton<FileSaver>().Lock();
  if (!saver) {
    // The work runs on the caller itself, and no callback follows.
    NoneOnFailure(work);  // The app is quitting: a last save must still reach the disk.
    return;
  }
  // A loop, because the earlier callback may itself start something on this path.
  while (const std::shared_ptr<ThreadInfo> busy = saver->_threads.GetOr(filePath)) {
    // Removed before the delivery, so that a callback that starts work on this path does not meet
    // its own finished entry. What it starts is found by the next round of the loop.
    saver->_threads.Remove(filePath);
    busy->thread->Wait();
    Deliver(busy->callback, earlier == Earlier::GetsItsResult ? busy->result : Value());
  }
  const auto info = std::make_shared<ThreadInfo>();
  info->callback = std::move(callback);
  // The worker writes through a bare pointer into the entry, so the result may be read only after
  // Wait or IsDone has shown its end.
  info->thread.emplace([result = &info->result, work = std::move(work)] { *result = NoneOnFailure(work); }, priority);
  saver->_threads.Set(filePath, info);
}

void FileSaver::OnFrame() {
  resourceWorkers_.RemoveAll([](const std::shared_ptr<Worker>& worker) { return worker->IsDone(); });
  for (const std::string& path : _threads.Keys()) {
    const std::shared_ptr<ThreadInfo> info = _threads.GetOr(path);
    // A callback earlier in this loop may have finished or replaced the entry for this path, so it
    // is looked up again and may be gone.
    if (!info || !info->thread->IsDone()) continue;
    _threads.Remove(path);
    Deliver(info->callback, info->result);
  }
}

void FileSaver::OnDestroy() {
  _threads.Clear();
  resourceWorkers_.Clear();
}
