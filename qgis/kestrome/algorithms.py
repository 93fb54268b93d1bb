"""The provider's algorithms: each builds a kestrome-convert command line and runs it."""

import hashlib
import os

from qgis.core import (
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsProcessing,
    QgsProcessingAlgorithm,
    QgsProcessingException,
    QgsProcessingOutputString,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFile,
    QgsProcessingParameterFileDestination,
    QgsProcessingParameterString,
    QgsProcessingParameterVectorDestination,
    QgsProcessingParameterVectorLayer,
    QgsProcessingUtils,
    QgsProviderRegistry,
    QgsVectorFileWriter,
)

from . import runner
from .i18n import tr

# The layer formats kestrome-convert reads and writes, by extension.
LAYER_EXTENSIONS = ["gpkg", "shp", "geojson", "json", "kml", "dxf", "gml", "fgb", "sqlite"]

SYSTEM_HINTS = ["grs67", "twd97", "wgs84", "EPSG:3828", "EPSG:3827", "EPSG:3821", "EPSG:3826",
                "EPSG:3825", "EPSG:3824", "EPSG:4326"]
TRANSFORM_HINTS = list(runner.NAMED_SHIFTS) + ["plane4"]


def _text_parameter(name, description, default=None, optional=False, hints=()):
    parameter = QgsProcessingParameterString(name, description, defaultValue=default,
                                             optional=optional)
    if hints:
        parameter.setMetadata({"widget_wrapper": {"value_hints": list(hints)}})
    return parameter


class KestromeAlgorithm(QgsProcessingAlgorithm):
    ALGORITHM = ""
    TITLE = ""

    def createInstance(self):
        return type(self)()

    def name(self):
        return self.ALGORITHM

    def displayName(self):
        return tr(self.TITLE)

    def shortHelpString(self):
        return tr(self.ALGORITHM + " help")

    def _text(self, parameters, name, context, required=True):
        value = (self.parameterAsString(parameters, name, context) or "").strip()
        if required and not value:
            raise QgsProcessingException(
                tr("{} must not be empty").format(self.parameterDefinition(name).description()))
        return value


def layer_file(layer):
    """The file a vector layer reads, when it reads the whole of one through OGR."""
    if layer.providerType() != "ogr" or layer.subsetString():
        return None
    path = QgsProviderRegistry.instance().decodeUri("ogr", layer.source()).get("path", "")
    return path if path and os.path.isfile(path) else None


class ConvertLayer(KestromeAlgorithm):
    ALGORITHM = "convertlayer"
    TITLE = "Convert layer (TWD67, TWD97, WGS84)"

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterVectorLayer(
            "INPUT", tr("Input layer"), [QgsProcessing.TypeVectorAnyGeometry]))
        self.addParameter(_text_parameter(
            "FROM", tr("From (auto, a datum or an EPSG code)"), "auto",
            hints=["auto"] + SYSTEM_HINTS))
        self.addParameter(_text_parameter(
            "TO", tr("To (a datum or an EPSG code)"), "twd97", hints=SYSTEM_HINTS))
        self.addParameter(_text_parameter(
            "TRANSFORM", tr("Transformation (shift set, DX,DY,DZ, plane4 or a PARAMS file)"),
            optional=True, hints=TRANSFORM_HINTS))
        self.addParameter(QgsProcessingParameterVectorDestination(
            "OUTPUT", tr("Converted layer"), QgsProcessing.TypeVectorAnyGeometry))

    def processAlgorithm(self, parameters, context, feedback):
        layer = self.parameterAsVectorLayer(parameters, "INPUT", context)
        if layer is None:
            raise QgsProcessingException(self.invalidSourceError(parameters, "INPUT"))
        source = layer_file(layer)
        if source is None:
            # A layer in memory, a database or a filtered view: its features as a file.
            source = QgsProcessingUtils.generateTempFilename("input.gpkg")
            feedback.pushInfo(tr("The layer is not a file; converting a copy of it: {}")
                              .format(source))
            options = QgsVectorFileWriter.SaveVectorOptions()
            options.driverName = "GPKG"
            error = QgsVectorFileWriter.writeAsVectorFormatV3(
                layer, source, context.transformContext(), options)
            if error[0] != QgsVectorFileWriter.NoError:
                raise QgsProcessingException(error[1])
        output = self.parameterAsOutputLayer(parameters, "OUTPUT", context)
        if os.path.splitext(output)[1].lower().lstrip(".") not in LAYER_EXTENSIONS:
            raise QgsProcessingException(
                tr("This output is not a file kestrome-convert can write: {}").format(output))
        arguments = [self._text(parameters, "FROM", context), self._text(parameters, "TO", context),
                     source, "-o", output, "--overwrite"]
        arguments += runner.transformation_arguments(
            self._text(parameters, "TRANSFORM", context, required=False))
        runner.run_checked(arguments, feedback)
        return {"OUTPUT": output}


class ConvertTable(KestromeAlgorithm):
    ALGORITHM = "converttable"
    TITLE = "Convert table (CSV or text with point numbers)"
    ENCODINGS = ["", "utf-8", "big5"]
    OUTPUT_ENCODINGS = ["", "utf-8", "utf-8-bom", "big5"]

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterFile(
            "INPUT", tr("Table"),
            fileFilter="CSV (*.csv *.CSV);;Text (*.txt *.TXT *.tsv *.dat);;All files (*)"))
        self.addParameter(_text_parameter(
            "FROM", tr("From (a datum or an EPSG code)"), "grs67", hints=SYSTEM_HINTS))
        self.addParameter(_text_parameter(
            "TO", tr("To (a datum or an EPSG code)"), "twd97", hints=SYSTEM_HINTS))
        self.addParameter(_text_parameter(
            "COLUMNS", tr("Coordinate columns (X,Y[,H]: positions or header names)")))
        self.addParameter(_text_parameter(
            "ZONE_COLUMN", tr("Zone column (each row's central meridian, 119 or 121)"),
            optional=True))
        self.addParameter(QgsProcessingParameterEnum(
            "ENCODING", tr("Input encoding"), [tr("detected"), "UTF-8", "Big5"], defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            "OUTPUT_ENCODING", tr("Output encoding"),
            [tr("that of the input"), "UTF-8", tr("UTF-8 with a byte order mark (for Excel)"),
             "Big5"], defaultValue=0))
        self.addParameter(QgsProcessingParameterBoolean(
            "APPEND", tr("Append the results as new columns"), defaultValue=False))
        self.addParameter(_text_parameter(
            "TRANSFORM", tr("Transformation (shift set, DX,DY,DZ, plane4 or a PARAMS file)"),
            optional=True, hints=TRANSFORM_HINTS))
        self.addParameter(QgsProcessingParameterFileDestination(
            "OUTPUT", tr("Converted table"), "CSV (*.csv);;Text (*.txt)"))

    def processAlgorithm(self, parameters, context, feedback):
        arguments = [self._text(parameters, "FROM", context), self._text(parameters, "TO", context),
                     "--columns", self._text(parameters, "COLUMNS", context)]
        zone_column = self._text(parameters, "ZONE_COLUMN", context, required=False)
        if zone_column:
            arguments += ["--zone-column", zone_column]
        encoding = self.ENCODINGS[self.parameterAsEnum(parameters, "ENCODING", context)]
        if encoding:
            arguments += ["--encoding", encoding]
        output_encoding = self.OUTPUT_ENCODINGS[
            self.parameterAsEnum(parameters, "OUTPUT_ENCODING", context)]
        if output_encoding:
            arguments += ["--output-encoding", output_encoding]
        if self.parameterAsBoolean(parameters, "APPEND", context):
            arguments.append("--append")
        arguments += runner.transformation_arguments(
            self._text(parameters, "TRANSFORM", context, required=False))
        output = self.parameterAsFileOutput(parameters, "OUTPUT", context)
        arguments += ["--progress", "-o", output, self._text(parameters, "INPUT", context)]
        runner.run_checked(arguments, feedback)
        return {"OUTPUT": output}


class Fit(KestromeAlgorithm):
    ALGORITHM = "fit"
    TITLE = "Fit a transformation to common points"
    MODELS = ["shift3", "helmert7", "plane4", "affine6"]
    FORMS = ["tm2", "lonlat"]
    MERIDIANS = ["121", "119"]

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterFile(
            "INPUT", tr("Common points (name E67 N67 E97 N97 per line)"),
            fileFilter="Text (*.txt *.csv *.TXT *.CSV);;All files (*)"))
        self.addParameter(QgsProcessingParameterEnum(
            "MODEL", tr("Model"), self.MODELS, defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            "INPUT_FORM", tr("Common points hold"),
            [tr("TM2 easting and northing"), tr("longitude and latitude")], defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            "CENTRAL_MERIDIAN", tr("TM2 central meridian"), self.MERIDIANS, defaultValue=0))
        self.addParameter(QgsProcessingParameterFileDestination(
            "OUTPUT", tr("Parameters (PARAMS file)"), "Text (*.txt)"))
        self.addOutput(QgsProcessingOutputString("REPORT", tr("Residual report")))

    def processAlgorithm(self, parameters, context, feedback):
        output = self.parameterAsFileOutput(parameters, "OUTPUT", context)
        arguments = ["fit", self._text(parameters, "INPUT", context),
                     "--model", self.MODELS[self.parameterAsEnum(parameters, "MODEL", context)],
                     "-i", self.FORMS[self.parameterAsEnum(parameters, "INPUT_FORM", context)],
                     "-m", self.MERIDIANS[
                         self.parameterAsEnum(parameters, "CENTRAL_MERIDIAN", context)],
                     "-o", output]
        result = runner.run_checked(arguments, feedback, echo_output=True)
        return {"OUTPUT": output, "REPORT": result.output}


class RegisterCrs(KestromeAlgorithm):
    ALGORITHM = "registercrs"
    TITLE = "Register TWD67 coordinate systems in QGIS"
    # Output name, the system's EPSG code as kestrome-convert takes it, a TWD97 system of the
    # same form for the other side of the description, and its name.
    SYSTEMS = [
        ("TM2_121", "EPSG:3828", "EPSG:3826", "TWD67 TM2 zone 121", "TWD67 / TM2 zone 121"),
        ("TM2_119", "EPSG:3827", "EPSG:3825", "TWD67 TM2 zone 119", "TWD67 / TM2 zone 119"),
        ("LONLAT", "EPSG:3821", "EPSG:3824", "TWD67 longitude/latitude", "TWD67"),
    ]

    def flags(self):
        # The coordinate system registry belongs to the main thread.
        return super().flags() | QgsProcessingAlgorithm.FlagNoThreading

    def initAlgorithm(self, config=None):
        self.addParameter(_text_parameter(
            "TRANSFORM", tr("Shift set, DX,DY,DZ or a PARAMS file (shift3 or helmert7)"),
            "default", hints=runner.NAMED_SHIFTS))
        for output, _, _, title, _ in self.SYSTEMS:
            self.addOutput(QgsProcessingOutputString(output, tr(title)))

    @staticmethod
    def transformation_label(transform, wkt):
        """What tells two transformations apart in the systems' names: a set's name, the shift's
        numbers, or a PARAMS file's name with a digest of the transformation it holds."""
        words = runner.transformation_arguments(transform)
        if words[0] == "-s":
            return words[1]
        digest = hashlib.sha1(wkt.encode("utf-8")).hexdigest()[:8]
        return "{} {}".format(os.path.basename(transform), digest)

    def processAlgorithm(self, parameters, context, feedback):
        transform = self._text(parameters, "TRANSFORM", context)
        link = runner.transformation_arguments(transform)
        program = runner.find_convert()
        definitions = []
        for output, code, twd97, _, title in self.SYSTEMS:
            result = runner.run_checked(["describe", code, twd97] + link + ["--as", "wkt2"],
                                        feedback, program=program)
            definitions.append((output, title, result.output.splitlines()[0]))
        label = self.transformation_label(transform, definitions[0][2])

        # The user database, made from QGIS's template when this QGIS has none yet (as
        # qgis_process, which does not make it at start).
        QgsApplication.createDatabase()
        registry = QgsApplication.coordinateReferenceSystemRegistry()
        wkt_format = QgsCoordinateReferenceSystem.FormatWkt
        user_ids = {d.name: d.id for d in registry.userCrsList()}
        results = {}
        for output, title, wkt in definitions:
            name = "{} (Kestrome {})".format(title, label)
            crs = QgsCoordinateReferenceSystem.fromWkt(wkt)
            if not crs.isValid():
                raise QgsProcessingException(tr("QGIS does not take the definition of {}")
                                             .format(name))
            if name in user_ids:
                crs_id = user_ids[name]
                if not registry.updateUserCrs(crs_id, crs, name, wkt_format):
                    raise QgsProcessingException(
                        tr("QGIS could not store {} among its user coordinate systems")
                        .format(name))
                feedback.pushInfo(tr("Updated {} ({})").format(name, "USER:{}".format(crs_id)))
            else:
                crs_id = registry.addUserCrs(crs, name, wkt_format)
                if crs_id < 0:
                    raise QgsProcessingException(
                        tr("QGIS could not store {} among its user coordinate systems")
                        .format(name))
                feedback.pushInfo(tr("Added {} as {}").format(name, "USER:{}".format(crs_id)))
            results[output] = "USER:{}".format(crs_id)
        return results
