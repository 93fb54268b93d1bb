"""The Processing provider "kestrome"."""

import os

from qgis.core import QgsProcessingProvider
from qgis.PyQt.QtGui import QIcon

from . import runner
from .algorithms import LAYER_EXTENSIONS, ConvertLayer, ConvertTable, Fit, RegisterCrs
from .i18n import tr

try:  # Processing's options dialog; absent where the Processing plugin is not loaded
    from processing.core.ProcessingConfig import ProcessingConfig, Setting
except ImportError:
    ProcessingConfig = None

ICON = os.path.join(os.path.dirname(__file__), "kestrome.png")


class KestromeProvider(QgsProcessingProvider):
    def id(self):
        return "kestrome"

    def name(self):
        return tr("Kestrome")

    def longName(self):
        return tr("Kestrome coordinate conversion (TWD67, TWD97, WGS84)")

    def icon(self):
        return QIcon(ICON) if os.path.isfile(ICON) else super().icon()

    def load(self):
        if ProcessingConfig is not None:
            # The path of kestrome-convert, when it is not on PATH: Processing's options,
            # Providers, Kestrome.
            ProcessingConfig.settingIcons[self.name()] = self.icon()
            ProcessingConfig.addSetting(Setting(
                self.name(), runner.CONVERT_SETTING, tr("kestrome-convert program"), "",
                valuetype=Setting.FILE))
            ProcessingConfig.readSettings()
        self.refreshAlgorithms()
        return True

    def unload(self):
        if ProcessingConfig is not None:
            ProcessingConfig.removeSetting(runner.CONVERT_SETTING)

    def loadAlgorithms(self):
        for algorithm in (ConvertLayer(), ConvertTable(), Fit(), RegisterCrs()):
            self.addAlgorithm(algorithm)

    def supportedOutputVectorLayerExtensions(self):
        return list(LAYER_EXTENSIONS)

    def defaultVectorFileExtension(self, hasGeometry=True):
        return "gpkg"

    def supportsNonFileBasedOutput(self):
        return False
