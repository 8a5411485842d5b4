// GIO first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "platform/desktoppointerwriter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPointer, "q5.pointer", QtInfoMsg)

namespace q5::platform {

struct DesktopPointerSettingsWriter::Impl
{
    GSettings* settings = nullptr;
    std::function<void(int)> ownInterval;
    bool mouseKeyOpen = false;

    bool HasKey(const char* key) const
    {
        GSettingsSchema* schema = nullptr;
        g_object_get(settings, "settings-schema", &schema, nullptr);
        const bool has = schema && g_settings_schema_has_key(schema, key);
        if (schema)
            g_settings_schema_unref(schema);
        return has;
    }

    void SetDoubleClick(int ms)
    {
        if (settings && HasKey("double-click"))
            g_settings_set_int(settings, "double-click", ms);
    }
};

DesktopPointerSettingsWriter::DesktopPointerSettingsWriter(std::function<void(int)> ownDoubleClickInterval,
                                                           const char* schemaId)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->ownInterval = std::move(ownDoubleClickInterval);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema) {
        qCInfo(lcPointer) << "no desktop mouse settings schema" << schemaId
                          << "- pointer settings stay as they are";
        return;
    }
    m_impl->settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
}

DesktopPointerSettingsWriter::~DesktopPointerSettingsWriter()
{
    if (m_impl->settings) {
        g_settings_sync();
        g_object_unref(m_impl->settings);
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
            g_settings_set_double(s, "speed", qBound(-1.0, (value - 10) / 10.0, 1.0));
    } else if (name == "MouseSpeed") {
        if (m_impl->HasKey("accel-profile"))
            g_settings_set_string(s, "accel-profile", value != 0 ? "adaptive" : "flat");
    }
}

void DesktopPointerSettingsWriter::CloseKey()
{
    if (m_impl->mouseKeyOpen && m_impl->settings)
        g_settings_sync();
    m_impl->mouseKeyOpen = false;
}

void DesktopPointerSettingsWriter::SetDoubleClickTime(int milliseconds)
{
    m_impl->SetDoubleClick(milliseconds);
    if (m_impl->settings)
        g_settings_sync();
    if (m_impl->ownInterval)
        m_impl->ownInterval(milliseconds);
}

} // namespace q5::platform
