'''The service manager as the system's time service sees it: one time-synchronisation unit,
systemd-timesyncd.service, running or not as the parameter ActiveState says. A python3-dbusmock
template, so that the real systemd-timedated can run on a test's private bus.'''

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {'Version': 'v252'})
    mock.AddObject('/org/freedesktop/systemd1/unit/systemd_2dtimesyncd_2eservice',
                   'org.freedesktop.systemd1.Unit',
                   {
                       'Id': 'systemd-timesyncd.service',
                       'LoadState': 'loaded',
                       'ActiveState': parameters.get('ActiveState', 'inactive'),
                       'UnitFileState': 'enabled',
                   },
                   [])
