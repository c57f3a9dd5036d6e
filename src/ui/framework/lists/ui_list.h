#pragma once

#include "ui/framework/scene_popup_controller.h"

class LayoutContainer;
class ScrollView;
class UIList;
class Widget;
struct UserInfo;

// A container of the game's own whose line length a UIList reads and sets, as it does a grid's or a table's.
class LinedLayout {
 public:
  virtual int& ItemsPerLine() = 0;

 protected:
  ~LinedLayout() = default;
};

// A row of a UIList. Derive from UIListItem<T>.
class UIListItemBase : public Component {
 public:
  Handle<UIList> owner;  // [optional]
  int idx = 0;
  Ref<UserInfo> _userInfo;
  Handle<ScenePopupController> listener;  // [optional] the screen, if it gave itself to the list
  // A row with both of these is culled: `activateRoot` is hidden while `boundWidget` is out of view.
  Handle<Node> activateRoot;   // [optional]
  Handle<Widget> boundWidget;  // [optional]

  virtual void Apply(const Value& item, const Handle<UIList>& list, int index);
  virtual void Apply(const Value& item, const Handle<UIList>& list, int index, const Ref<UserInfo>& user,
                     const Handle<ScenePopupController>& screen = {});
  virtual void Renew();  // shows its item again
  virtual Value Data() const { return {}; }

  // For culling. A row may put off its heavy work until the first Activate, and answer false to be asked again.
  virtual bool Activate();
  virtual bool Deactivate();
  virtual float GetItemWidth() const;
  virtual float GetItemHeight() const;

  Handle<UIList> GetOwner() const { return owner; }
  int GetIndex() const { return idx; }
};

// A row that shows a T: a Ref to a record, or anything else that fits in a Value.
template <class T, class Base = UIListItemBase>
class UIListItem : public Base {
 public:
  T data{};

  // Override this to fill the widgets, and call UIListItem::Apply first.
  virtual void Apply(const T& item) { data = item; }
  const T& GetData() const { return data; }

  using Base::Apply;
  void Apply(const Value& item, const Handle<UIList>& list, int index) override {
    Base::Apply(item, list, index);
    // Unlike As<T>, this also works where the record is only forward-declared.
    T typed{};
    WriteValue(TypeOf<T>(), &typed, item, Conversion::Numeric);
    Apply(typed);
  }
  Value Data() const override { return data; }
};

// Shows items as rows. Rows are copies of a template, and are reused by position from one filling to the next:
//   <Column id="mails" component="UIList"> <Plate component="MailRow">...</Plate> </Column>
class UIList : public Component {
 public:
  using CreateFunc = std::function<Handle<UIListItemBase>(const Value& item)>;
  using RowTest = std::function<bool(const Handle<UIListItemBase>&)>;

  Handle<UIListItemBase> itemTemplate;  // [optional] the first row below it unless set
  Handle<LayoutContainer> grid;         // [optional] the first container on or below it unless set
  Handle<Node> empty;                   // [optional] shown while there is no row
  Handle<Widget> boundWidget;  // [optional] what culling counts as in view; else the scroll view and a cell more
  Handle<Node> bottomSpacer;   // [optional] kept behind the last row
  // Makes the row of an item in place of the template, or none to skip it. Such rows are never reused. Use BindWeak.
  CreateFunc customInstantiateFunc;

  template <class T>
  void Apply(const List<T>& dataList, const Ref<UserInfo>& user = {},
             const Handle<ScenePopupController>& listener = {}) {
    Fill(AsValues(dataList), user, listener);
  }
  // Keeps and renews the rows whose items are still there, hides the others, and appends rows for new items.
  template <class T>
  void Renew(const List<T>& dataList, const Ref<UserInfo>& user = {}) {
    Refill(AsValues(dataList), user);
  }

  // Rows made by these three are not culled.
  void Add(const Value& data, bool reposition = true, Vec3 pos = {}, const Ref<UserInfo>& user = {});
  void AddOrUpdate(const Value& data, int index, const Ref<UserInfo>& user = {});
  void Insert(const Value& data, int index, const Ref<UserInfo>& user = {});

  // These two hide shown rows, for reuse.
  void Remove(const RowTest& matches);
  void RemoveAll(const RowTest& matches);
  // These three destroy rows. A number given as the item goes as Value(n): a bare int is an index.
  void Remove(const Value& data);
  void Remove(int idx);
  void DestroyAllItems();

  // The shown rows, as they are now. Throws CastError when one is no Row.
  template <class Row = UIListItemBase>
  List<Handle<Row>> GetAllItems() const {
    return ShownRows().Select([](const Handle<UIListItemBase>& row) { return Handle<Row>(row.Lock().Cast<Row>()); });
  }
  template <class T>
  List<T> GetDataList() const {
    return ShownRows().Select([](const Handle<UIListItemBase>& row) { return row->Data().As<T>(); });
  }
  const List<Handle<UIListItemBase>>& GetCreated() const { return created; }  // hidden ones too
  int GetDataListCount() const { return dataListCount; }

  void RePositionGrid();                   // call it after showing or hiding rows
  void UpdateVisible(bool force = false);  // culls; without `force` only if the view has moved

  // A filter over `rows`: shows those that `shows` lets through and hides the others, then lays the list out again
  // and scrolls back to its start, so that the first of what is left is in view. Gives how many it shows.
  template <class Row, class Test>
  int ShowOnly(const List<Handle<Row>>& rows, const Test& shows) {
    int shown = 0;
    for (const Handle<Row>& row : rows) {
      const bool show = shows(row);
      row->GetNode()->SetActive(show);
      shown += show ? 1 : 0;
    }
    RePositionFromStart();
    return shown;
  }

  int maxPerLine() const;  // -1 unless the container is a grid, a table or a LinedLayout
  void SetMaxPerLine(int count);

  void OnLoaded() override;

 protected:
  template <class T>
  static List<Value> AsValues(const List<T>& items) {
    return items.Select([](const T& item) { return Value(item); });
  }
  void Fill(const List<Value>& items, const Ref<UserInfo>& user, const Handle<ScenePopupController>& listener);
  List<Handle<UIListItemBase>> ShownRows() const;
  void RePositionFromStart();
  void OnCreate() override { SetUp(); }

  Handle<ScrollView> sv;

 private:
  void OnFixedStep() override;
  void SetUp();
  void Refill(const List<Value>& items, const Ref<UserInfo>& user);
  Handle<UIListItemBase> CreateRow(const Value& item);
  void Cull(const Handle<UIListItemBase>& row);
  Rect VisibleArea() const;

  List<Handle<UIListItemBase>> created;
  List<Handle<UIListItemBase>> activateItems;
  List<Handle<UIListItemBase>> deactivateItems;
  int dataListCount = 0;
  std::optional<Rect> lastView;
  bool isSetUp = false;
  bool checkBound = false;
  bool firstFrame = true;
};
