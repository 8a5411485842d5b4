// Publishes the focused window's class and process id on the session bus for
// the gaming mouse's tray program: GNOME Shell tells no other program which
// window has the focus.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const BUS_NAME = 'org.q5mouse.GamingConfig.FocusReport';
const OBJECT_PATH = '/org/q5mouse/GamingConfig/FocusReport';
const INTERFACE = `
<node>
  <interface name="org.q5mouse.GamingConfig.FocusReport">
    <method name="Current">
      <arg type="s" direction="out" name="windowClass"/>
      <arg type="u" direction="out" name="pid"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="windowClass"/>
      <arg type="u" name="pid"/>
    </signal>
  </interface>
</node>`;

export default class FocusReportExtension extends Extension {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._focusId = global.display.connect('notify::focus-window', () => this._report());
    }

    disable() {
        global.display.disconnect(this._focusId);
        Gio.bus_unown_name(this._nameId);
        this._object.unexport();
        this._object = null;
    }

    _facts() {
        const window = global.display.focus_window;
        if (!window)
            return ['', 0];
        const pid = window.get_pid();
        return [window.get_wm_class() ?? '', pid > 0 ? pid : 0];
    }

    Current() {
        return this._facts();
    }

    _report() {
        this._object.emit_signal('FocusChanged', new GLib.Variant('(su)', this._facts()));
    }
}
