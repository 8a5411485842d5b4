// GIO first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "desktop/desktoppointerwriter.h"

#include <QLoggingCategory>

#include <optional>
#include <type_traits>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcPointer, "q5.pointer", QtInfoMsg)

namespace q5::platform {

namespace {

// GIO is opened when the first writer is made rather than linked: loading
// it and the libraries it needs would add to every start of the program,
// and most runs write nothing to the desktop.
struct Gio
{
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup = nullptr;
    decltype(&g_settings_schema_has_key) schemaHasKey = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new_full) settingsNewFull = nullptr;
    decltype(&g_settings_set_int) setInt = nullptr;
    decltype(&g_settings_set_double) setDouble = nullptr;
    decltype(&g_settings_set_string) setString = nullptr;
    decltype(&g_settings_sync) sync = nullptr;
    decltype(&g_object_get) objectGet = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    // Null when the library or one of its functions is missing.
    static const Gio* Get()
    {
        static const std::optional<Gio> gio = Load();
        return gio ? &*gio : nullptr;
    }

private:
    static std::optional<Gio> Load()
    {
        void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCInfo(lcPointer) << "GIO is not available:" << ::dlerror();
            return std::nullopt;
        }
        // Kept loaded for the rest of the run: GLib cannot be unloaded.
        Gio gio;
        bool complete = true;
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            if (!function) {
                qCInfo(lcPointer) << "GIO has no" << name;
                complete = false;
            }
        };
        bind(gio.schemaSourceGetDefault, "g_settings_schema_source_get_default");
        bind(gio.schemaSourceLookup, "g_settings_schema_source_lookup");
        bind(gio.schemaHasKey, "g_settings_schema_has_key");
        bind(gio.schemaUnref, "g_settings_schema_unref");
        bind(gio.settingsNewFull, "g_settings_new_full");
        bind(gio.setInt, "g_settings_set_int");
        bind(gio.setDouble, "g_settings_set_double");
        bind(gio.setString, "g_settings_set_string");
        bind(gio.sync, "g_settings_sync");
        bind(gio.objectGet, "g_object_get");
        bind(gio.objectUnref, "g_object_unref");
        if (!complete)
            return std::nullopt;
        return gio;
    }
};

} // namespace

struct DesktopPointerSettingsWriter::Impl
{
    const Gio* gio = nullptr;
    GSettings* settings = nullptr;
    std::function<void(int)> ownInterval;
    bool mouseKeyOpen = false;

    bool HasKey(const char* key) const
    {
        GSettingsSchema* schema = nullptr;
        gio->objectGet(settings, "settings-schema", &schema, nullptr);
        const bool has = schema && gio->schemaHasKey(schema, key);
        if (schema)
            gio->schemaUnref(schema);
        return has;
    }

    void SetDoubleClick(int ms)
    {
        if (settings && HasKey("double-click"))
            gio->setInt(settings, "double-click", ms);
    }
};

DesktopPointerSettingsWriter::DesktopPointerSettingsWriter(std::function<void(int)> ownDoubleClickInterval,
                                                           const char* schemaId)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->ownInterval = std::move(ownDoubleClickInterval);
    const Gio* gio = Gio::Get();
    if (!gio) {
        qCInfo(lcPointer) << "no desktop settings store - pointer settings stay as they are";
        return;
    }
    m_impl->gio = gio;
    GSettingsSchemaSource* source = gio->schemaSourceGetDefault();
    GSettingsSchema* schema = source ? gio->schemaSourceLookup(source, schemaId, TRUE) : nullptr;
    if (!schema) {
        qCInfo(lcPointer) << "no desktop mouse settings schema" << schemaId
                          << "- pointer settings stay as they are";
        return;
    }
    m_impl->settings = gio->settingsNewFull(schema, nullptr, nullptr);
    gio->schemaUnref(schema);
}

DesktopPointerSettingsWriter::~DesktopPointerSettingsWriter()
{
    if (m_impl->settings) {
        m_impl->gio->sync();
        m_impl->gio->objectUnref(m_impl->settings);
    }
}

bool DesktopPointerSettingsWriter::hasDesktopSettings() const
{
    return m_impl->settings != nullptr;
}

bool DesktopPointerSettingsWriter::OpenKey(std::string_view key)
{
    m_impl->mouseKeyOpen = key == kMouseKey;
    if (m_impl->mouseKeyOpen)
        return m_impl->settings != nullptr;
    // The desktop key only carries the wheel lines, which have no desktop
    // equivalent; opening it succeeds and its values are dropped.
    return key == kDesktopKey;
}

void DesktopPointerSettingsWriter::SetValue(std::string_view name, const QString& text)
{
    if (!m_impl->mouseKeyOpen || !m_impl->settings)
        return;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return;
    GSettings* s = m_impl->settings;
    if (name == "DoubleClickSpeed") {
        m_impl->SetDoubleClick(value);
    } else if (name == "MouseSensitivity") {
        // 2..20 with 10 as the neutral middle becomes -0.8..1.0 around 0.
        if (m_impl->HasKey("speed"))
            m_impl->gio->setDouble(s, "speed", qBound(-1.0, (value - 10) / 10.0, 1.0));
    } else if (name == "MouseSpeed") {
        if (m_impl->HasKey("accel-profile"))
            m_impl->gio->setString(s, "accel-profile", value != 0 ? "adaptive" : "flat");
    }
}

void DesktopPointerSettingsWriter::CloseKey()
{
    if (m_impl->mouseKeyOpen && m_impl->settings)
        m_impl->gio->sync();
    m_impl->mouseKeyOpen = false;
}

void DesktopPointerSettingsWriter::SetDoubleClickTime(int milliseconds)
{
    m_impl->SetDoubleClick(milliseconds);
    if (m_impl->settings)
        m_impl->gio->sync();
    if (m_impl->ownInterval)
        m_impl->ownInterval(milliseconds);
}

} // namespace q5::platform
