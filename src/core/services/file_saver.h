#pragma once

#include "platform/scene/component.h"
#include "platform/scene/main_queue.h"

// Keeps file work off the main thread. Each operation has a worker of its own; those on one path run one after the
// other. A failure is logged and its callback still comes, with none. A write leaves the old file or the new one, and
// makes its folder at once, on the caller.
// Paths hold names that servers gave, so one that climbs with ".." fails. The component is made on first use.
class FileSaver : public Component {
 public:
  // Called on the main thread, in a later frame, or at once when another operation starts on the same path: then it
  // gets none, unless that operation is ReadFileAsync.
  using Done = std::function<void(const Value& result)>;

  static void WriteBytesToFileAsync(std::string data, const std::string& filePath, Done callback = {});
  static void ReadBytesToFileAsync(const std::string& filePath, Done callback = {});  // gives the bytes as a text

  // In the form of SavedObject. `data` belongs to the worker from here on: hand over a copy.
  static void SaveFileAsync(Value data, const std::string& filePath, Done callback = {});
  // `failCallback` runs on the worker.
  static void ReadFileAsync(const std::string& filePath, Done callback = {}, Callback failCallback = {});

  // Returns once every operation on a file of that folder has ended. Their callbacks come as usual.
  static void WaitForFolder(const std::string& folder);

  static Value BinaryDeserialize(const std::string& filePath);                  // at once; throws
  static Value BinaryDeserializeFromResource(const std::string& resourceName);  // at once; logs and gives none
  // Both callbacks run on a worker, except `onFail` for a resource that does not exist.
  static void BinaryDeserializeFromResource(const std::string& resourceName, Done callback, Callback onFail = {});

 protected:
  void OnDestroy() override;  // waits for the workers and calls nobody

 private:
  // The latest operation on one path.
  struct ThreadInfo {
    Done callback;
    Value result;                  // the worker's until it has ended
    std::optional<Worker> thread;  // last, so that it is waited for before the rest goes
  };
  enum class Earlier { GetsNone, GetsItsResult };

  static void Start(const std::string& filePath, Worker::Priority priority, std::function<Value()> work, Done callback,
                    Earlier earlier = Earlier::GetsNone);
  void OnFrame() override;

  Map<std::string, std::shared_ptr<ThreadInfo>> _threads;
  List<std::shared_ptr<Worker>> resourceWorkers_;
};
