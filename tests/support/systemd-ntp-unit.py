'''The service manager as the system's time service sees it: one time-synchronisation unit, named
by the parameter Id, running or not as the parameter ActiveState says. A python3-dbusmock template,
so that the real systemd-timedated can run on a test's private bus.'''

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = True


def object_path(unit):
    '''The unit's object path, escaped as the service manager escapes it (sd_bus_path_encode).'''
    return '/org/freedesktop/systemd1/unit/' + ''.join(
        c if c.isascii() and c.isalnum() else '_%02x' % ord(c) for c in unit)


def load(mock, parameters):
    unit = parameters.get('Id', 'systemd-timesyncd.service')
    mock.AddProperties(MAIN_IFACE, {'Version': 'v252'})
    mock.AddObject(object_path(unit),
                   'org.freedesktop.systemd1.Unit',
                   {
                       'Id': unit,
                       'LoadState': 'loaded',
                       'ActiveState': parameters.get('ActiveState', 'inactive'),
                       'UnitFileState': 'enabled',
                   },
                   [])
