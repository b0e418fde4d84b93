/*
 * Turns skin XML into a tree of controls. Create reads the text and CreateFromString parses it
 * through Build; a CSkinWalker then goes over the elements in document order, handing window, font
 * and default settings to the manager and nesting controls as it meets them. An include comes back
 * to the builder, which parses the other document and starts a new walker on it, while one
 * TContext carries the callback, the manager and the include depth through the whole run. Trouble
 * with the outer document ends in Fail and a null result; trouble further in is logged and the
 * piece concerned is skipped.
 */
#include "CDialogBuilder.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CComboUI.h"
#include "CEditUI.h"
#include "CHorizontalLayoutUI.h"
#include "CListContainerElementUI.h"
#include "CListLabelElementUI.h"
#include "CListUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CProgressUI.h"
#include "CResourceStore.h"
#include "CRichEditUI.h"
#include "CScrollBarUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CTextUI.h"
#include "CTileLayoutUI.h"
#include "CVerticalLayoutUI.h"
#include "TextConv.h"
#include "UILog.h"

#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <unordered_map>

namespace {

// Ends the recursion of a skin that includes itself: eight includes inside one another are read,
// the ninth is refused.
constexpr int kMaxIncludeDepth = 8;
// Bounds the recursion between Walk and BuildControl. The count restarts at 0 in an included
// document, so it limits the depth of one document, not of the finished tree.
constexpr int kMaxNesting = 256;

std::wstring Attr(const tinyxml2::XMLElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? Utf8ToWide(v) : std::wstring();
}

}  // namespace

// Lives on the stack of CreateFromString and travels by reference, so the depth counted in one
// document is seen in the documents it includes.
struct CDialogBuilder::TContext {
  IDialogBuilderCallback* callback;
  CPaintManagerUI* manager;
  int includeDepth = 0;
};

// Null is an ordinary answer here: BuildControl then asks the callback. Because this table is
// searched first, a callback cannot replace a built-in class. Names must match exactly, case
// included, and the caller owns the new control.
CControlUI* CDialogBuilder::CreateBuiltin(const std::wstring& className) {
  using Factory = std::function<CControlUI*()>;
  static const std::unordered_map<std::wstring, Factory> factories = {
      {L"Control", [] { return new CControlUI; }},
      {L"Container", [] { return new CContainerUI; }},
      {L"VerticalLayout", [] { return new CVerticalLayoutUI; }},
      {L"HorizontalLayout", [] { return new CHorizontalLayoutUI; }},
      {L"TileLayout", [] { return new CTileLayoutUI; }},
      {L"TabLayout", [] { return new CTabLayoutUI; }},
      {L"List", [] { return new CListUI; }},
      {L"ListContainerElement", [] { return new CListContainerElementUI; }},
      {L"ListLabelElement", [] { return new CListLabelElementUI; }},
      {L"Label", [] { return new CLabelUI; }},
      {L"Text", [] { return new CTextUI; }},
      {L"Button", [] { return new CButtonUI; }},
      {L"Option", [] { return new COptionUI; }},
      {L"CheckBox", [] { return new CCheckBoxUI; }},
      {L"Edit", [] { return new CEditUI; }},
      {L"RichEdit", [] { return new CRichEditUI; }},
      {L"Combo", [] { return new CComboUI; }},
      {L"Slider", [] { return new CSliderUI; }},
      {L"Progress", [] { return new CProgressUI; }},
      {L"ScrollBar", [] { return new CScrollBarUI; }},
  };
  auto it = factories.find(className);
  return it == factories.end() ? nullptr : it->second();
}

// Meant for failures that end the whole build. Skipped includes and controls are logged directly
// and leave m_lastError alone, so a tree may come back incomplete while GetLastError is empty.
void CDialogBuilder::Fail(const std::string& message) {
  m_lastError = message;
  UILog(3, "CDialogBuilder::Create", "%s", message.c_str());
}

CControlUI* CDialogBuilder::Create(const std::wstring& skinFile, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  // The resolved path serves the messages only; the store is asked for the name as it was given.
  std::wstring path = CPaintManagerUI::ResolvePath(skinFile);
  std::string xml;
  if (!CResourceStore::Read(skinFile, xml)) {
    Fail("skin " + WideToUtf8(path) + ": cannot be read");
    return nullptr;
  }
  return CreateFromString(xml, callback, manager, parent, WideToUtf8(path));
}

CControlUI* CDialogBuilder::CreateFromString(const std::string& xml, IDialogBuilderCallback* callback,
                                             CPaintManagerUI* manager, CControlUI* parent, const std::string& sourceName) {
  m_lastError.clear();
  TContext context{callback, manager};
  // Holds the tree until the parent has accepted it, so the failure return below also deletes it.
  std::unique_ptr<CControlUI> root(Build(xml, sourceName, context));
  if (!root)
    return nullptr;
  if (parent) {
    auto* container = dynamic_cast<CContainerUI*>(parent);
    if (!container || !container->Add(root.get())) {
      Fail("skin " + sourceName + ": the parent holds no controls");
      return nullptr;
    }
  }
  return root.release();
}

namespace {

// Walks one skin document; controls are created, configured and nested here.
class CSkinWalker {
public:
  CSkinWalker(IDialogBuilderCallback* callback, CPaintManagerUI* manager, const std::string& source,
              std::function<CControlUI*(const std::string&, CContainerUI*)> include)
      : m_callback(callback), m_manager(manager), m_source(source), m_include(std::move(include)) {}

  void ApplyWindow(const tinyxml2::XMLElement* window) {
    if (!m_manager)
      return;
    using namespace uiattr;
    if (const char* v = window->Attribute("size"))
      m_manager->SetInitSize(ToSize(Utf8ToWide(v)));
    if (const char* v = window->Attribute("mininfo"))
      m_manager->SetMinInfo(ToSize(Utf8ToWide(v)));
    if (const char* v = window->Attribute("caption"))
      m_manager->SetCaptionRect(ToRect(Utf8ToWide(v)));
    if (const char* v = window->Attribute("sizebox"))
      m_manager->SetSizeBox(ToRect(Utf8ToWide(v)));
    if (const char* v = window->Attribute("focuscolor"))
      m_manager->SetFocusColor(ToColor(Utf8ToWide(v)));
    // The setter takes both link colours at once, so the one not named is read back and passed
    // along; either attribute can then stand alone in a skin.
    if (const char* v = window->Attribute("linkcolor"))
      m_manager->SetDefaultLinkColors(ToColor(Utf8ToWide(v)), m_manager->GetDefaultLinkHoverColor());
    if (const char* v = window->Attribute("linkhovercolor"))
      m_manager->SetDefaultLinkColors(m_manager->GetDefaultLinkColor(), ToColor(Utf8ToWide(v)));
  }

  void ApplyFont(const tinyxml2::XMLElement* e) {
    if (!m_manager)
      return;
    TFontInfo font;
    font.family = Attr(e, "name");
    font.size = e->IntAttribute("size", 12);
    font.bold = e->BoolAttribute("bold", false);
    font.underline = e->BoolAttribute("underline", false);
    font.italic = e->BoolAttribute("italic", false);
    // A missing id, or one outside 0 to 1000, becomes the manager's current font count: with 3
    // fonts, id 5000 turns into 3. The default flag below uses the replaced id.
    int id = e->IntAttribute("id", -1);
    if (id < 0 || id > 1000)
      id = m_manager->GetFontCount();
    m_manager->SetFont(id, font);
    if (e->BoolAttribute("default", false))
      m_manager->SetDefaultFont(id);
  }

  // Builds the controls among `first` and its siblings into `parent` (when given); returns
  // the first control built at this level.
  CControlUI* Walk(const tinyxml2::XMLElement* first, CContainerUI* parent, int nesting) {
    CControlUI* firstBuilt = nullptr;
    // Without a parent nobody would own a second root: it is dropped with a log line.
    auto take = [&](CControlUI* built, const tinyxml2::XMLElement* e) {
      if (!built)
        return;
      if (!firstBuilt) {
        firstBuilt = built;
        return;
      }
      if (!parent) {
        UILog(2, "CDialogBuilder::Create", "skin %s line %d: second root control dropped", m_source.c_str(),
              e->GetLineNum());
        delete built;
      }
    };
    for (const tinyxml2::XMLElement* e = first; e; e = e->NextSiblingElement()) {
      std::string name = e->Name();
      if (name == "Window") {
        ApplyWindow(e);
        // A window makes no control of its own. Its children go into the same parent at the same
        // nesting, as if they stood in its place.
        take(Walk(e->FirstChildElement(), parent, nesting), e);
      } else if (name == "Font") {
        ApplyFont(e);
      } else if (name == "Default") {
        // Takes effect for controls built later only, since BuildControl reads the list when it
        // creates a control; defaults therefore belong before the controls they style.
        if (m_manager)
          m_manager->AddDefaultAttributeList(Attr(e, "name"), Attr(e, "value"));
      } else if (name == "Include") {
        // Clamped to 1 to 100: a count of 0 still includes once, 500 gives 100. Each round parses
        // the source again and makes separate controls.
        int count = std::max(1, std::min(e->IntAttribute("count", 1), 100));
        for (int i = 0; i < count; ++i)
          take(m_include(e->Attribute("source") ? e->Attribute("source") : "", parent), e);
      } else {
        take(BuildControl(e, parent, nesting), e);
      }
    }
    return firstBuilt;
  }

private:
  CControlUI* BuildControl(const tinyxml2::XMLElement* e, CContainerUI* parent, int nesting) {
    if (nesting > kMaxNesting) {
      UILog(2, "CDialogBuilder::Create", "skin %s line %d: nesting too deep, skipped", m_source.c_str(), e->GetLineNum());
      return nullptr;
    }
    std::wstring cls = Utf8ToWide(e->Name());
    CControlUI* control = CDialogBuilder::CreateBuiltin(cls);
    if (!control && m_callback)
      control = m_callback->CreateControl(cls);
    if (!control) {
      UILog(2, "CDialogBuilder::Create", "skin %s line %d: unknown control class %s skipped", m_source.c_str(),
            e->GetLineNum(), e->Name());
      return nullptr;
    }
    // Owns the control until the end, so the return after a refused Add deletes it.
    std::unique_ptr<CControlUI> owned(control);
    // Class defaults go in before the element's own attributes, so that the element has the last
    // word where both set the same one.
    if (m_manager) {
      std::wstring defaults = m_manager->GetDefaultAttributeList(cls);
      if (!defaults.empty())
        control->ApplyAttributeList(defaults);
    }
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
      control->SetAttribute(Utf8ToWide(a->Name()), Utf8ToWide(a->Value()));
    // Children are built before the control joins its own parent. Elements below a control that is
    // no container are passed over without a log line.
    if (auto* container = dynamic_cast<CContainerUI*>(control))
      Walk(e->FirstChildElement(), container, nesting + 1);
    if (parent && !parent->Add(control)) {
      UILog(2, "CDialogBuilder::Create", "skin %s line %d: control not added", m_source.c_str(), e->GetLineNum());
      return nullptr;
    }
    return owned.release();
  }

  IDialogBuilderCallback* m_callback;
  CPaintManagerUI* m_manager;
  std::string m_source;
  std::function<CControlUI*(const std::string&, CContainerUI*)> m_include;
};

}  // namespace

// Adds the included controls straight to `parent` and returns the first, which the walker needs
// when there is no parent to hold it. A failure costs this include alone.
CControlUI* CDialogBuilder::Include(const std::string& source, CContainerUI* parent, TContext& context,
                                    const std::string& from) {
  if (context.includeDepth >= kMaxIncludeDepth) {
    UILog(2, "CDialogBuilder::Create", "skin %s: include %s too deep, skipped", from.c_str(), source.c_str());
    return nullptr;
  }
  std::wstring path = CPaintManagerUI::ResolvePath(Utf8ToWide(source));
  std::string xml;
  if (!CResourceStore::Read(Utf8ToWide(source), xml)) {
    UILog(2, "CDialogBuilder::Create", "skin %s: include %s cannot be read", from.c_str(), WideToUtf8(path).c_str());
    return nullptr;
  }
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    UILog(2, "CDialogBuilder::Create", "skin %s: include %s: %s (line %d)", from.c_str(), WideToUtf8(path).c_str(),
          doc.ErrorStr(), doc.ErrorLineNum());
    return nullptr;
  }
  // Raised only during the walk, so includes standing side by side start from the same depth. The
  // early returns above come before it, which keeps the pair balanced.
  ++context.includeDepth;
  CControlUI* built = Walk(doc, parent, context, WideToUtf8(path));
  --context.includeDepth;
  return built;
}

CControlUI* CDialogBuilder::Walk(const tinyxml2::XMLDocument& doc, CContainerUI* parent, TContext& context,
                                 const std::string& sourceName) {
  // The lambda holds `context` by reference, which is valid because the walker does not outlive
  // this call.
  CSkinWalker walker(context.callback, context.manager, sourceName,
                     [this, &context, sourceName](const std::string& source, CContainerUI* into) {
                       return Include(source, into, context, sourceName);
                     });
  return walker.Walk(doc.FirstChildElement(), parent, 0);
}

CControlUI* CDialogBuilder::Build(const std::string& xml, const std::string& sourceName, TContext& context) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    Fail("skin " + sourceName + ": " + (doc.ErrorStr() ? doc.ErrorStr() : "parse error") + " (line " +
         std::to_string(doc.ErrorLineNum()) + ")");
    return nullptr;
  }
  CControlUI* root = Walk(doc, nullptr, context, sourceName);
  // Reached when the document has only settings, or when all its controls were skipped.
  if (!root)
    Fail("skin " + sourceName + ": holds no control");
  return root;
}
