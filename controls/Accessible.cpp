// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "Accessible.h"

#ifdef __WXGTK__

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// GTK picks a widget's accessible object by the widget's class, and every window of this
// toolkit shares one class, so a self-painted control cannot give its own window another
// accessible. It gets a child instead: an empty widget without a window of its own (it draws
// nothing and takes no input) whose class names our accessible type, reading the control's
// content through the source it holds.

namespace {

// kProxyKey on the control's inner widget points to its proxy; kSourceKey on the proxy holds the
// content source, which the proxy owns.
const char kProxyKey[] = "qel-accessible-proxy";
const char kSourceKey[] = "qel-accessible-source";

// Any role not listed maps to ATK_ROLE_UNKNOWN.
AtkRole ToAtk(Accessible::Role role) {
    switch (role) {
    case Accessible::Role::Table:
        return ATK_ROLE_TABLE;
    case Accessible::Role::ProgressBar:
        return ATK_ROLE_PROGRESS_BAR;
    case Accessible::Role::Slider:
        return ATK_ROLE_SLIDER;
    case Accessible::Role::Label:
        return ATK_ROLE_LABEL;
    case Accessible::Role::Link:
        return ATK_ROLE_LINK;
    case Accessible::Role::Filler:
        return ATK_ROLE_FILLER;
    case Accessible::Role::Redundant:
        return ATK_ROLE_REDUNDANT_OBJECT;
    }
    return ATK_ROLE_UNKNOWN;
}

// ATK takes names and descriptions as UTF-8 C strings.
std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// ---- a table cell: name, role and check state, parent held weakly ----

struct QelCell {
    // The parent instance must come first, as GObject requires; that layout is what makes the
    // casts from AtkObject* to QelCell* valid.
    AtkObject parent;
    // Once the table is disposed this is null, so a cell a reader still holds reports no parent
    // rather than a freed one.
    AtkObject* table; // not owned; cleared when the table goes
    // Child index within the table, fixed when the cell is created in TableChild.
    int index;
    // -1 means the cell is not checkable, 1 means checked, and any other value means checkable but
    // unchecked.
    int check;
};
struct QelCellClass {
    AtkObjectClass parent;
};

AtkObject* CellGetParent(AtkObject* object) {
    return reinterpret_cast<QelCell*>(object)->table;
}

gint CellIndexInParent(AtkObject* object) {
    return reinterpret_cast<QelCell*>(object)->index;
}

// Visible and transient only while the table exists; transient marks the cell as a snapshot whose
// name and check are refreshed on each TableChild call.
AtkStateSet* CellStates(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const QelCell* cell = reinterpret_cast<QelCell*>(object);
    if (cell->table != nullptr) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_TRANSIENT);
    }
    if (cell->check >= 0) {
        atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (cell->check == 1) {
            atk_state_set_add_state(states, ATK_STATE_CHECKED);
        }
    }
    return states;
}

void CellClassInit(gpointer klass, gpointer) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_parent = CellGetParent;
    atk->get_index_in_parent = CellIndexInParent;
    atk->ref_state_set = CellStates;
}

// A function-local static registers the type only once, on first use.
GType CellType() {
    static GType type = g_type_register_static_simple(ATK_TYPE_OBJECT, "QelTableCellAccessible",
                                                      sizeof(QelCellClass), CellClassInit,
                                                      sizeof(QelCell), nullptr, GTypeFlags(0));
    return type;
}

// ---- the table: children are the column headings, then the cells row by row ----

struct QelTable {
    GtkWidgetAccessible parent;
    // Cache of cells by child index; the array holds one reference to each cell and drops it
    // through g_object_unref.
    GPtrArray* cells;
};
struct QelTableClass {
    GtkWidgetAccessibleClass parent;
};

// The parent class, stored in TableClassInit, so that overridden methods can chain up to it.
gpointer s_tableParentClass = nullptr;

// The source hangs on the proxy widget, so it is null once the accessible has lost its widget.
const Accessible::TableSource* TableSourceOf(AtkObject* object) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
    if (widget == nullptr) {
        return nullptr;
    }
    return static_cast<const Accessible::TableSource*>(
        g_object_get_data(G_OBJECT(widget), kSourceKey));
}

// A null source, a missing callback or a negative count all give 0.
int Columns(const Accessible::TableSource* source) {
    return source != nullptr && source->columns ? std::max(0, source->columns()) : 0;
}

int Rows(const Accessible::TableSource* source) {
    return source != nullptr && source->rows ? std::max(0, source->rows()) : 0;
}

// One heading row plus the data rows: 3 rows and 4 columns give 16 children, and no columns gives
// none.
gint TableChildren(AtkObject* object) {
    const Accessible::TableSource* source = TableSourceOf(object);
    return (Rows(source) + 1) * Columns(source);
}

AtkObject* TableChild(AtkObject* object, gint index) {
    const Accessible::TableSource* source = TableSourceOf(object);
    const int columns = Columns(source);
    // columns > 0 is only possible with a non-null source, so the source calls below need no
    // further null test.
    if (index < 0 || columns == 0 || index >= (Rows(source) + 1) * columns) {
        return nullptr;
    }
    QelTable* table = reinterpret_cast<QelTable*>(object);
    // Cells are created in order up to the one asked for, so each cell's index equals its slot.
    while (table->cells->len <= static_cast<guint>(index)) {
        auto* cell = static_cast<QelCell*>(g_object_new(CellType(), nullptr));
        cell->table = object;
        cell->index = static_cast<int>(table->cells->len);
        cell->check = -1;
        g_ptr_array_add(table->cells, cell);
    }
    QelCell* cell = static_cast<QelCell*>(g_ptr_array_index(table->cells, index));
    // Row -1 is the heading row: with 4 columns, index 5 is row 0, column 1.
    const int row = index / columns - 1;
    const int column = index % columns;
    AtkObject* atk = ATK_OBJECT(cell);
    if (row < 0) {
        atk_object_set_role(atk, ATK_ROLE_COLUMN_HEADER);
        // Role, name and check are set again on every request, so a reader always gets the
        // source's current content.
        atk_object_set_name(atk, Utf8(source->heading ? source->heading(column) : "").c_str());
        cell->check = -1;
    } else {
        atk_object_set_role(atk, ATK_ROLE_TABLE_CELL);
        atk_object_set_name(atk, Utf8(source->cell ? source->cell(row, column) : "").c_str());
        cell->check = source->check ? source->check(row, column) : -1;
    }
    // The caller gets its own reference, while the cache keeps its reference.
    return ATK_OBJECT(g_object_ref(cell));
}

AtkStateSet* TableStates(AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(s_tableParentClass)->ref_state_set(object);
    // Cells are made on demand: a reader asks for them instead of caching the tree.
    atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    return states;
}

// The role is set after chaining up, so the table role is the one that stays.
void TableInitialize(AtkObject* object, gpointer data) {
    ATK_OBJECT_CLASS(s_tableParentClass)->initialize(object, data);
    object->role = ATK_ROLE_TABLE;
}

// GObject may run dispose more than once, hence the null test and the reset.
void TableDispose(GObject* object) {
    QelTable* table = reinterpret_cast<QelTable*>(object);
    if (table->cells != nullptr) {
        // Cells still referenced by a reader outlive the table; clearing their pointer keeps them
        // from reaching it.
        for (guint i = 0; i < table->cells->len; ++i) {
            static_cast<QelCell*>(g_ptr_array_index(table->cells, i))->table = nullptr;
        }
        g_ptr_array_unref(table->cells);
        table->cells = nullptr;
    }
    G_OBJECT_CLASS(s_tableParentClass)->dispose(object);
}

void TableInstanceInit(GTypeInstance* instance, gpointer) {
    // The free function makes the array drop each cell's reference when it is unreferenced.
    reinterpret_cast<QelTable*>(instance)->cells = g_ptr_array_new_with_free_func(g_object_unref);
}

void TableClassInit(gpointer klass, gpointer) {
    s_tableParentClass = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->dispose = TableDispose;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = TableInitialize;
    atk->get_n_children = TableChildren;
    atk->ref_child = TableChild;
    atk->ref_state_set = TableStates;
}

// AtkTable: row r, column c is child (r + 1) * columns + c.
AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
    const int columns = Columns(TableSourceOf(ATK_OBJECT(table)));
    return TableChild(ATK_OBJECT(table), (row + 1) * columns + column);
}

// Inverse of the row and column split: row 1, column 2 with 4 columns gives index 10.
gint TableIndexAt(AtkTable* table, gint row, gint column) {
    const int columns = Columns(TableSourceOf(ATK_OBJECT(table)));
    return (row + 1) * columns + column;
}

// Index 10 with 4 columns gives column 2.
gint TableColumnAtIndex(AtkTable* table, gint index) {
    const int columns = Columns(TableSourceOf(ATK_OBJECT(table)));
    return columns > 0 ? index % columns : -1;
}

// Index 10 with 4 columns gives row 1; heading indices give row -1.
gint TableRowAtIndex(AtkTable* table, gint index) {
    const int columns = Columns(TableSourceOf(ATK_OBJECT(table)));
    return columns > 0 ? index / columns - 1 : -1;
}

gint TableColumns(AtkTable* table) {
    return Columns(TableSourceOf(ATK_OBJECT(table)));
}

gint TableRows(AtkTable* table) {
    return Rows(TableSourceOf(ATK_OBJECT(table)));
}

AtkObject* TableColumnHeader(AtkTable* table, gint column) {
    if (column < 0 || column >= TableColumns(table)) {
        return nullptr;
    }
    // The header cell stays referenced by the table's cache: a borrowed reference, as ATK
    // expects here.
    AtkObject* header = TableChild(ATK_OBJECT(table), column);
    if (header != nullptr) {
        g_object_unref(header);
    }
    return header;
}

// At most one row is selected, the one the source's selected callback names.
gboolean TableRowSelected(AtkTable* table, gint row) {
    const Accessible::TableSource* source = TableSourceOf(ATK_OBJECT(table));
    return source != nullptr && source->selected && source->selected() == row;
}

// The one-element array is allocated with g_new and goes to the caller to free; no selection gives
// a null array and a count of 0.
gint TableSelectedRows(AtkTable* table, gint** selected) {
    const Accessible::TableSource* source = TableSourceOf(ATK_OBJECT(table));
    const int row = source != nullptr && source->selected ? source->selected() : -1;
    if (row < 0) {
        *selected = nullptr;
        return 0;
    }
    *selected = g_new(gint, 1);
    (*selected)[0] = row;
    return 1;
}

void TableInterfaceInit(gpointer iface, gpointer) {
    AtkTableIface* table = static_cast<AtkTableIface*>(iface);
    table->ref_at = TableRefAt;
    table->get_index_at = TableIndexAt;
    table->get_column_at_index = TableColumnAtIndex;
    table->get_row_at_index = TableRowAtIndex;
    table->get_n_columns = TableColumns;
    table->get_n_rows = TableRows;
    table->get_column_header = TableColumnHeader;
    table->is_row_selected = TableRowSelected;
    table->get_selected_rows = TableSelectedRows;
}

GType TableType() {
    // The AtkTable interface is added when the type is registered, so every instance implements
    // it.
    static GType type = [] {
        const GType t = g_type_register_static_simple(
            GTK_TYPE_WIDGET_ACCESSIBLE, "QelTableAccessible", sizeof(QelTableClass), TableClassInit,
            sizeof(QelTable), TableInstanceInit, GTypeFlags(0));
        const GInterfaceInfo info = {TableInterfaceInit, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_TABLE, &info);
        return t;
    }();
    return type;
}

// ---- a value in a range, with its text as the description ----

struct ValueProxySource {
    // The content callbacks together with the ATK role chosen when the value was exposed.
    Accessible::ValueSource source;
    AtkRole role;
};

struct QelValue {
    GtkWidgetAccessible parent;
};
struct QelValueClass {
    GtkWidgetAccessibleClass parent;
};

gpointer s_valueParentClass = nullptr;

const ValueProxySource* ValueSourceOf(gpointer object) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
    if (widget == nullptr) {
        return nullptr;
    }
    return static_cast<const ValueProxySource*>(g_object_get_data(G_OBJECT(widget), kSourceKey));
}

// A missing getter reads as 0.
double Read(const std::function<double()>& getter) {
    return getter ? getter() : 0.0;
}

// Without a text callback the parent's description is used.
const gchar* ValueDescription(AtkObject* object) {
    const ValueProxySource* proxy = ValueSourceOf(object);
    if (proxy == nullptr || !proxy->source.text) {
        return ATK_OBJECT_CLASS(s_valueParentClass)->get_description(object);
    }
    // Kept on the object so the pointer stays valid until the next read.
    g_object_set_data_full(G_OBJECT(object), "qel-description",
                           g_strdup(Utf8(proxy->source.text()).c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), "qel-description"));
}

void ValueInitialize(AtkObject* object, gpointer data) {
    ATK_OBJECT_CLASS(s_valueParentClass)->initialize(object, data);
    const ValueProxySource* proxy = ValueSourceOf(object);
    // Without a source the object falls back to the progress bar role.
    object->role = proxy != nullptr ? proxy->role : ATK_ROLE_PROGRESS_BAR;
}

void ValueClassInit(gpointer klass, gpointer) {
    s_valueParentClass = g_type_class_peek_parent(klass);
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = ValueInitialize;
    atk->get_description = ValueDescription;
}

void SetDouble(GValue* value, double number) {
    // g_value_init needs a zeroed GValue, so whatever the caller passed is cleared first.
    memset(value, 0, sizeof(GValue));
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number);
}

void ValueCurrent(AtkValue* object, GValue* value) {
    const ValueProxySource* proxy = ValueSourceOf(object);
    SetDouble(value, proxy != nullptr ? Read(proxy->source.value) : 0.0);
}

void ValueMinimum(AtkValue* object, GValue* value) {
    const ValueProxySource* proxy = ValueSourceOf(object);
    SetDouble(value, proxy != nullptr ? Read(proxy->source.minimum) : 0.0);
}

void ValueMaximum(AtkValue* object, GValue* value) {
    const ValueProxySource* proxy = ValueSourceOf(object);
    SetDouble(value, proxy != nullptr ? Read(proxy->source.maximum) : 0.0);
}

// The text is a fresh copy for the caller to free, or null when there is no text callback; a null
// text pointer skips it.
void ValueAndText(AtkValue* object, gdouble* value, gchar** text) {
    const ValueProxySource* proxy = ValueSourceOf(object);
    *value = proxy != nullptr ? Read(proxy->source.value) : 0.0;
    if (text != nullptr) {
        *text = proxy != nullptr && proxy->source.text
                    ? g_strdup(Utf8(proxy->source.text()).c_str())
                    : nullptr;
    }
}

AtkRange* ValueRange(AtkValue* object) {
    const ValueProxySource* proxy = ValueSourceOf(object);
    if (proxy == nullptr) {
        return nullptr;
    }
    // A new range with no description, owned by the caller.
    return atk_range_new(Read(proxy->source.minimum), Read(proxy->source.maximum), nullptr);
}

void ValueInterfaceInit(gpointer iface, gpointer) {
    AtkValueIface* value = static_cast<AtkValueIface*>(iface);
    value->get_current_value = ValueCurrent;
    value->get_minimum_value = ValueMinimum;
    value->get_maximum_value = ValueMaximum;
    value->get_value_and_text = ValueAndText;
    value->get_range = ValueRange;
}

GType ValueType() {
    static GType type = [] {
        const GType t = g_type_register_static_simple(
            GTK_TYPE_WIDGET_ACCESSIBLE, "QelValueAccessible", sizeof(QelValueClass), ValueClassInit,
            sizeof(QelValue), nullptr, GTypeFlags(0));
        const GInterfaceInfo info = {ValueInterfaceInit, nullptr, nullptr};
        // The AtkValue interface is added when the type is registered, so every value accessible
        // implements it.
        g_type_add_interface_static(t, ATK_TYPE_VALUE, &info);
        return t;
    }();
    return type;
}

// ---- the proxy widgets, one type per accessible type ----

struct QelProxy {
    GtkWidget parent;
};
struct QelProxyClass {
    GtkWidgetClass parent;
};

void ProxyInstanceInit(GTypeInstance* instance, gpointer) {
    // Without a window of its own and without focus, the proxy leaves both painting and the
    // keyboard to the control.
    gtk_widget_set_has_window(GTK_WIDGET(instance), FALSE);
    gtk_widget_set_can_focus(GTK_WIDGET(instance), FALSE);
}

void TableProxyClassInit(gpointer klass, gpointer) {
    // Each proxy widget class names its accessible type, so GTK builds a table or value accessible
    // for each proxy widget.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), TableType());
}

void ValueProxyClassInit(gpointer klass, gpointer) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), ValueType());
}

// One widget type per accessible type, because GTK fixes the accessible type per class.
GType TableProxyType() {
    static GType type = g_type_register_static_simple(
        GTK_TYPE_WIDGET, "QelTableProxy", sizeof(QelProxyClass), TableProxyClassInit,
        sizeof(QelProxy), ProxyInstanceInit, GTypeFlags(0));
    return type;
}

GType ValueProxyType() {
    static GType type = g_type_register_static_simple(
        GTK_TYPE_WIDGET, "QelValueProxy", sizeof(QelProxyClass), ValueProxyClassInit,
        sizeof(QelProxy), ProxyInstanceInit, GTypeFlags(0));
    return type;
}

/// The widget that holds a window's children: the drawing area of a self-painted window.
GtkWidget* Inner(wxWindow& window) {
    // Falls back to the outer handle when the window has no separate connect widget.
    GtkWidget* inner = window.GetConnectWidget();
    return inner != nullptr ? inner : window.GetHandle();
}

GtkWidget* ProxyOf(wxWindow& window) {
    GtkWidget* inner = Inner(window);
    // Null when no proxy has been attached.
    return inner != nullptr ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(inner), kProxyKey))
                            : nullptr;
}

template <typename Source> void AttachProxy(wxWindow& window, GType type, Source* source) {
    // The source is owned from the start, so an early return deletes it; a second expose call on
    // the same window drops its source.
    std::unique_ptr<Source> owned(source);
    GtkWidget* inner = Inner(window);
    // The proxy can only be added as a child of a container.
    if (inner == nullptr || !GTK_IS_CONTAINER(inner) || ProxyOf(window) != nullptr) {
        return;
    }
    GtkWidget* proxy = GTK_WIDGET(g_object_new(type, nullptr));
    // From here the proxy owns the source, and the destroy notify deletes it with the proxy's
    // data.
    g_object_set_data_full(G_OBJECT(proxy), kSourceKey, owned.release(),
                           [](gpointer data) { delete static_cast<Source*>(data); });
    gtk_container_add(GTK_CONTAINER(inner), proxy);
    gtk_widget_show(proxy);
    // The key is set only after the proxy is added, so ProxyOf finds only proxies that are
    // attached.
    g_object_set_data(G_OBJECT(inner), kProxyKey, proxy);
    // The window's own layers are only its frame: they say so, and the proxy speaks for it.
    atk_object_set_role(gtk_widget_get_accessible(inner), ATK_ROLE_FILLER);
}

// Up to three objects: the outer handle, the inner widget when it differs, and the proxy.
std::vector<AtkObject*> Layers(wxWindow& window) {
    std::vector<AtkObject*> layers;
    if (GtkWidget* handle = window.GetHandle()) {
        layers.push_back(gtk_widget_get_accessible(handle));
    }
    GtkWidget* inner = Inner(window);
    if (inner != nullptr && inner != window.GetHandle()) {
        layers.push_back(gtk_widget_get_accessible(inner));
    }
    if (GtkWidget* proxy = ProxyOf(window)) {
        layers.push_back(gtk_widget_get_accessible(proxy));
    }
    return layers;
}

} // namespace

namespace Accessible {

void ExposeTable(wxWindow& window, TableSource source) {
    AttachProxy(window, TableProxyType(), new TableSource(std::move(source)));
}

void ExposeValue(wxWindow& window, Role role, ValueSource source) {
    AttachProxy(window, ValueProxyType(), new ValueProxySource{std::move(source), ToAtk(role)});
}

// A value proxy reports its new value and text and then its description, which is that same text;
// a table proxy reports only that its visible data changed.
void NotifyChanged(wxWindow& window) {
    GtkWidget* proxy = ProxyOf(window);
    if (proxy == nullptr) {
        return;
    }
    AtkObject* accessible = gtk_widget_get_accessible(proxy);
    if (ATK_IS_VALUE(accessible)) {
        gdouble value = 0.0;
        gchar* text = nullptr;
        atk_value_get_value_and_text(ATK_VALUE(accessible), &value, &text);
        g_signal_emit_by_name(accessible, "value-changed", value, text);
        // atk_value_get_value_and_text hands over a copy, freed once the signal has gone out.
        g_free(text);
        g_object_notify(G_OBJECT(accessible), "accessible-description");
    } else {
        g_signal_emit_by_name(accessible, "visible-data-changed");
    }
}

// Every layer gets the name, so a reader hears it whichever layer it lands on.
void SetName(wxWindow& window, const wxString& name) {
    const std::string text = Utf8(name);
    for (AtkObject* layer : Layers(window)) {
        atk_object_set_name(layer, text.c_str());
    }
}

void SetRole(wxWindow& window, Role role) {
    // Only the outer handle's role changes; the inner layers are untouched.
    if (GtkWidget* handle = window.GetHandle()) {
        atk_object_set_role(gtk_widget_get_accessible(handle), ToAtk(role));
    }
}

void SetLayoutOnly(wxWindow& window) {
    if (GtkWidget* inner = Inner(window)) {
        // The inner widget is marked a filler, so readers treat it as layout.
        atk_object_set_role(gtk_widget_get_accessible(inner), ATK_ROLE_FILLER);
    }
}

// Relations are set in both directions between the outer handles.
void SetLabelledBy(wxWindow& control, wxWindow& label) {
    GtkWidget* controlWidget = control.GetHandle();
    GtkWidget* labelWidget = label.GetHandle();
    if (controlWidget == nullptr || labelWidget == nullptr) {
        return;
    }
    AtkObject* controlAtk = gtk_widget_get_accessible(controlWidget);
    AtkObject* labelAtk = gtk_widget_get_accessible(labelWidget);
    atk_object_add_relationship(controlAtk, ATK_RELATION_LABELLED_BY, labelAtk);
    atk_object_add_relationship(labelAtk, ATK_RELATION_LABEL_FOR, controlAtk);
}

// The name is read from the outer handle only, where SetName also puts it.
wxString GetName(wxWindow& window) {
    GtkWidget* handle = window.GetHandle();
    if (handle == nullptr) {
        return wxString();
    }
    const gchar* name = atk_object_get_name(gtk_widget_get_accessible(handle));
    return name != nullptr ? wxString::FromUTF8(name) : wxString();
}

} // namespace Accessible

#else

namespace Accessible {

// Away from GTK each call does nothing and GetName returns an empty string.
void ExposeTable(wxWindow&, TableSource) {}
void ExposeValue(wxWindow&, Role, ValueSource) {}
void NotifyChanged(wxWindow&) {}
void SetName(wxWindow&, const wxString&) {}
void SetRole(wxWindow&, Role) {}
void SetLayoutOnly(wxWindow&) {}
void SetLabelledBy(wxWindow&, wxWindow&) {}
wxString GetName(wxWindow&) {
    return wxString();
}

} // namespace Accessible

#endif
