# Sourced by the screen-reader e2e tests inside their X server and D-Bus session: the
# accessibility bus (once it answers), its registry and a window manager, started in the
# background with their process ids in $pids. Needs $launcher and $registry.
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0 GTK_MODULES=
"$launcher" --launch-immediately >/dev/null 2>&1 &
pids=$!
for _ in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
"$registry" >/dev/null 2>&1 &
pids="$pids $!"
openbox >/dev/null 2>&1 &
pids="$pids $!"
