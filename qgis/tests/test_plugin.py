"""The QGIS plugin in a headless QGIS: each algorithm against kestrome-convert run by hand, the
registered coordinate systems in QGIS's own transformations, the display languages, where the
program is found, and the plugin run by the real qgis_process.bin.

Environment: KESTROME_CONVERT_UNDER_TEST (the kestrome-convert to run), KESTROME_QGIS_PLUGINPATH
(the folder holding the plugin folder kestrome/; default: this file's parent's), and optionally
QGIS_PROCESS_BIN. Run by scripts/test-qgis.sh."""

import glob
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CONVERT = os.path.abspath(os.environ["KESTROME_CONVERT_UNDER_TEST"])
PLUGIN_PATH = os.path.abspath(os.environ.get(
    "KESTROME_QGIS_PLUGINPATH", os.path.join(os.path.dirname(__file__), "..")))
DATA = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data")
os.environ["PATH"] = os.path.dirname(CONVERT) + os.pathsep + os.environ.get("PATH", "")

sys.path.insert(0, "/usr/share/qgis/python/plugins")  # Processing
sys.path.insert(0, PLUGIN_PATH)

from osgeo import ogr, osr  # noqa: E402
from qgis.core import (  # noqa: E402
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsFeature,
    QgsGeometry,
    QgsPointXY,
    QgsProcessingException,
    QgsProcessingFeedback,
    QgsProject,
    QgsSettings,
    QgsVectorLayer,
)

PROFILE = tempfile.mkdtemp(prefix="kestrome-qgis-profile-")
APP = QgsApplication([], False, PROFILE)
APP.initQgis()

from processing.core.Processing import Processing  # noqa: E402

Processing.initialize()
import processing  # noqa: E402

import kestrome  # noqa: E402
from kestrome import runner  # noqa: E402

PLUGIN = kestrome.classFactory(None)
PLUGIN.initProcessing()

ogr.UseExceptions()
osr.UseExceptions()


class Feedback(QgsProcessingFeedback):
    """Keeps what an algorithm reports."""

    def __init__(self):
        super().__init__()
        self.errors, self.infos, self.commands, self.warnings = [], [], [], []

    def reportError(self, error, fatalError=False):
        self.errors.append(error)

    def pushInfo(self, info):
        self.infos.append(info)

    def pushWarning(self, warning):
        self.warnings.append(warning)

    def pushCommandInfo(self, info):
        self.commands.append(info)


def run_cli(*arguments, check=True):
    result = subprocess.run([CONVERT] + [str(a) for a in arguments], capture_output=True,
                            stdin=subprocess.DEVNULL)
    if check and result.returncode != 0:
        raise AssertionError("kestrome-convert {} failed: {}".format(
            " ".join(map(str, arguments)), result.stderr.decode()))
    return result


def convert_point(line, *arguments):
    """The values kestrome-convert writes for one point line."""
    result = subprocess.run([CONVERT] + list(arguments), input=(line + "\n").encode(),
                            capture_output=True, check=True)
    return result.stdout.split()


def srs_of(code):
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(code)
    return srs


# Features of the test layers: WKT in TWD67 TM2 121, and a name.
TWD67_FEATURES = [
    ("POINT (249158.6432479 2544489.3730125)", "gate"),
    ("LINESTRING (302000 2770000,302468.112 2771426.87,303100.5 2771900.25)", "road"),
    ("POLYGON ((200000 2640000,201000 2640000,201000 2641000,200000 2641000,200000 2640000),"
     "(200200 2640200,200400 2640200,200400 2640400,200200 2640200))", "parcel"),
    ("MULTIPOINT ((170000 2540000),(310000 2770000))", "marks"),
]


def write_layer(path, driver, features, epsg=3828, layer="points"):
    data = ogr.GetDriverByName(driver).CreateDataSource(path)
    out = data.CreateLayer(layer, srs_of(epsg) if epsg else None, ogr.wkbUnknown)
    out.CreateField(ogr.FieldDefn("name", ogr.OFTString))
    for wkt, name in features:
        feature = ogr.Feature(out.GetLayerDefn())
        feature.SetField("name", name)
        feature.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
        out.CreateFeature(feature)
    data = None


def layer_contents(path):
    """Every layer's name, CRS and features (fid, attributes, geometry as WKB), in order."""
    data = ogr.Open(path)
    contents = []
    for index in range(data.GetLayerCount()):
        layer = data.GetLayer(index)
        srs = layer.GetSpatialRef()
        features = []
        for feature in layer:
            geometry = feature.GetGeometryRef()
            features.append((feature.GetFID(), feature.items(),
                             bytes(geometry.ExportToIsoWkb()) if geometry else None))
        contents.append((layer.GetName(), srs.ExportToWkt() if srs else None, features))
    return contents


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kestrome-qgis-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)


class ConvertLayerTest(Scratch):
    def fit_params(self, model):
        params = self.path(model + ".txt")
        run_cli("fit", os.path.join(DATA, "fit", "taiwan9.txt"), "--model", model, "-o", params)
        return params

    def test_the_result_equals_the_command_line_coordinate_for_coordinate(self):
        lines = [f for f in TWD67_FEATURES if f[0].startswith("LINESTRING")]
        # name, input driver, its features and file, FROM, TO, transformation, output file
        cases = [
            ("grs67 to twd97", "GPKG", TWD67_FEATURES, "in.gpkg", "grs67", "twd97", "",
             "out.gpkg"),
            ("auto, a named set, to GeoJSON", "GPKG", TWD67_FEATURES, "in.gpkg", "auto",
             "wgs84", "garmin-taiwan", "out.geojson"),
            ("Shapefile, plane formula", "ESRI Shapefile", lines, "in.shp", "grs67", "twd97",
             "plane4", "out.shp"),
            ("EPSG codes, shift numbers", "GPKG", TWD67_FEATURES, "in.gpkg", "EPSG:3828",
             "EPSG:3826", "-760,-360,-180", "out.fgb"),
            ("to TWD67 longitude/latitude", "GPKG", TWD67_FEATURES, "in.gpkg", "grs67",
             "EPSG:3821", "1990", "out.sqlite"),
        ]
        for index, (name, driver, features, source, frm, to, transform, output) in \
                enumerate(cases):
            with self.subTest(name):
                source = self.path("{}-{}".format(index, source))
                write_layer(source, driver, features)
                # The same name in another folder: a Shapefile's layer is named after its file.
                os.mkdir(self.path(str(index)))
                ours = self.path("{}-{}".format(index, output))
                theirs = os.path.join(self.path(str(index)), "{}-{}".format(index, output))
                feedback = Feedback()
                result = processing.run("kestrome:convertlayer", {
                    "INPUT": source, "FROM": frm, "TO": to, "TRANSFORM": transform,
                    "OUTPUT": ours}, feedback=feedback)
                self.assertEqual(result["OUTPUT"], ours)
                args = runner.transformation_arguments(transform)
                run_cli(frm, to, source, "-o", theirs, *args)
                self.assertEqual(layer_contents(ours), layer_contents(theirs))
                # What ran is in the log.
                self.assertTrue(any(source in c and ours in c for c in feedback.commands),
                                feedback.commands)

    def test_a_fitted_transformation_file(self):
        params = self.fit_params("helmert7")
        source = self.path("in.gpkg")
        write_layer(source, "GPKG", TWD67_FEATURES)
        processing.run("kestrome:convertlayer", {
            "INPUT": source, "FROM": "grs67", "TO": "twd97", "TRANSFORM": params,
            "OUTPUT": self.path("ours.gpkg")}, feedback=Feedback())
        run_cli("grs67", "twd97", source, "-o", self.path("cli.gpkg"), "--transform", params)
        self.assertEqual(layer_contents(self.path("ours.gpkg")),
                         layer_contents(self.path("cli.gpkg")))

    def test_a_layer_that_is_not_a_file_is_converted_from_a_copy(self):
        memory = QgsVectorLayer("Point?crs=EPSG:3828&field=name:string", "typed", "memory")
        feature = QgsFeature(memory.fields())
        feature.setAttributes(["gate"])
        feature.setGeometry(QgsGeometry.fromPointXY(QgsPointXY(249158.6432479, 2544489.3730125)))
        memory.dataProvider().addFeatures([feature])
        QgsProject.instance().addMapLayer(memory)
        self.addCleanup(QgsProject.instance().removeMapLayer, memory.id())
        ours = self.path("ours.gpkg")
        processing.run("kestrome:convertlayer", {
            "INPUT": memory.id(), "FROM": "grs67", "TO": "twd97", "OUTPUT": ours},
            feedback=Feedback())
        (_, _, [(_, attributes, wkb)]), = layer_contents(ours)
        self.assertEqual(attributes["name"], "gate")
        point = ogr.CreateGeometryFromWkb(wkb)
        # The one point, as plain mode writes it with 17 digits, which layers write exactly.
        text = convert_point("249158.6432479 2544489.3730125", "grs67", "twd97", "-p", "17")
        self.assertEqual((point.GetX(), point.GetY()), (float(text[0]), float(text[1])))

    def test_failures_fail_the_algorithm_and_reach_the_log(self):
        source = self.path("in.gpkg")
        # A TM2 northing whose footpoint lies beyond the pole cannot be converted.
        write_layer(source, "GPKG", TWD67_FEATURES + [("POINT (250000 12000000)", "beyond")])
        # name, parameters, text expected in the failure, text expected among the errors
        cases = [
            ("a feature that cannot be converted", {"TO": "twd97"}, "exit status 1",
             "in.gpkg:points:5"),
            ("an unknown datum", {"TO": "twd99"}, "exit status 2", "twd99"),
            ("a layer that is not FROM", {"FROM": "twd97", "TO": "wgs84"}, "exit status 2",
             "EPSG:3828"),
            ("a plane formula to WGS84", {"TO": "wgs84", "TRANSFORM": "plane4"},
             "exit status 2", "plane4"),
        ]
        for name, parameters, failure, error in cases:
            with self.subTest(name):
                feedback = Feedback()
                with self.assertRaises(QgsProcessingException) as raised:
                    processing.run("kestrome:convertlayer", dict(
                        {"INPUT": source, "FROM": "grs67", "OUTPUT": self.path(name + ".gpkg")},
                        **parameters), feedback=feedback)
                self.assertIn(failure, str(raised.exception))
                self.assertTrue(any(error in e for e in feedback.errors), feedback.errors)

    def test_an_output_format_the_program_cannot_write_is_refused(self):
        source = self.path("in.gpkg")
        write_layer(source, "GPKG", TWD67_FEATURES)
        with self.assertRaises(QgsProcessingException):
            processing.run("kestrome:convertlayer", {
                "INPUT": source, "FROM": "grs67", "TO": "twd97",
                "OUTPUT": self.path("out.csv")}, feedback=Feedback())
        self.assertFalse(os.path.exists(self.path("out.csv")))


class ConvertTableTest(Scratch):
    def test_the_table_equals_the_command_line_byte_for_byte(self):
        table = os.path.join(DATA, "table")
        zones = self.path("zones.csv")
        with open(zones, "w") as out:
            out.write("name,E,N,zone\nTaipei 101,306965.54,2769662.24,121\n"
                      "Magong,307818.96,2607008.05,119\n")
        # name, input, parameters, the command line's options
        cases = [
            ("columns replaced", os.path.join(table, "big5_header.csv"),
             {"COLUMNS": "2,3,4"}, ["--columns", "2,3,4"]),
            ("Big5 appended as UTF-8 with a byte order mark",
             os.path.join(table, "big5_header.csv"),
             {"COLUMNS": "X,Y", "APPEND": True, "ENCODING": 2, "OUTPUT_ENCODING": 2},
             ["--columns", "X,Y", "--append", "--encoding", "big5", "--output-encoding",
              "utf-8-bom"]),
            ("Big5 kept", os.path.join(table, "big5_header.csv"),
             {"COLUMNS": "2,3", "OUTPUT_ENCODING": 3, "TRANSFORM": "garmin-taiwan"},
             ["--columns", "2,3", "--output-encoding", "big5", "-s", "garmin-taiwan"]),
            ("a zone column", zones,
             {"FROM": "twd97", "TO": "grs67", "COLUMNS": "E,N", "ZONE_COLUMN": "zone",
              "APPEND": True, "OUTPUT_ENCODING": 1},
             ["--columns", "E,N", "--zone-column", "zone", "--append", "--output-encoding",
              "utf-8"]),
        ]
        for index, (name, source, parameters, options) in enumerate(cases):
            with self.subTest(name):
                ours = self.path("{}.csv".format(index))
                theirs = self.path("{}-cli.csv".format(index))
                values = dict({"INPUT": source, "FROM": "grs67", "TO": "twd97",
                               "OUTPUT": ours}, **parameters)
                processing.run("kestrome:converttable", values, feedback=Feedback())
                run_cli(values["FROM"], values["TO"], *options, "-o", theirs, source)
                with open(ours, "rb") as a, open(theirs, "rb") as b:
                    self.assertEqual(a.read(), b.read())

    def test_a_row_that_fails_is_reported_and_fails_the_algorithm(self):
        source = os.path.join(DATA, "table", "failed_row.csv")
        feedback = Feedback()
        with self.assertRaises(QgsProcessingException) as raised:
            processing.run("kestrome:converttable", {
                "INPUT": source, "FROM": "grs67", "TO": "twd97", "COLUMNS": "2,3",
                "OUTPUT": self.path("out.csv")}, feedback=feedback)
        self.assertIn("exit status 1", str(raised.exception))
        expected = run_cli("grs67", "twd97", "--columns", "2,3", "-o", self.path("cli.csv"),
                           source, check=False)
        self.assertEqual(expected.returncode, 1)
        self.assertEqual(feedback.errors, expected.stderr.decode().splitlines())

    def test_columns_must_be_named(self):
        with self.assertRaises(QgsProcessingException):
            processing.run("kestrome:converttable", {
                "INPUT": os.path.join(DATA, "table", "big5_header.csv"), "FROM": "grs67",
                "TO": "twd97", "COLUMNS": " ", "OUTPUT": self.path("out.csv")},
                feedback=Feedback())


class FitTest(Scratch):
    def test_parameters_and_report_equal_the_command_line(self):
        common = os.path.join(DATA, "fit", "taiwan9.txt")
        for model_index, model in enumerate(["shift3", "helmert7", "plane4", "affine6"]):
            with self.subTest(model):
                params = self.path(model + ".txt")
                feedback = Feedback()
                result = processing.run("kestrome:fit", {
                    "INPUT": common, "MODEL": model_index, "OUTPUT": params}, feedback=feedback)
                with open(params, "rb") as written:
                    ours = written.read()
                cli = run_cli("fit", common, "--model", model, "-o", params)
                with open(params, "rb") as written:
                    self.assertEqual(ours, written.read())
                self.assertEqual(result["REPORT"], cli.stdout.decode())
                # The residual report is the algorithm's log.
                report = cli.stdout.decode().splitlines()
                self.assertEqual(feedback.infos[:len(report)], report)

    def test_a_file_it_cannot_fit_fails(self):
        common = self.path("two.txt")
        with open(common, "w") as out:
            out.write("A 169170.680 2540205.477 170000.000 2540000.000\n"
                      "B 309171.965 2770206.174 310000.000 2770000.000\n")
        feedback = Feedback()
        with self.assertRaises(QgsProcessingException) as raised:
            processing.run("kestrome:fit", {"INPUT": common, "MODEL": 2,
                                            "OUTPUT": self.path("p.txt")}, feedback=feedback)
        self.assertIn("exit status 1", str(raised.exception))
        self.assertTrue(feedback.errors)
        self.assertFalse(os.path.exists(self.path("p.txt")))


class RegisterCrsTest(Scratch):
    # The registered system, the EPSG code kestrome-convert takes for it, a point in it.
    SYSTEMS = [
        ("TM2_121", "EPSG:3828", (249158.6432479, 2544489.3730125)),
        ("TM2_119", "EPSG:3827", (305000.0, 2608000.0)),
        ("LONLAT", "EPSG:3821", (121.5, 25.05)),
    ]

    def register(self, transform):
        return processing.run("kestrome:registercrs", {"TRANSFORM": transform},
                              feedback=Feedback())

    def test_qgis_reprojects_the_registered_systems_as_the_command_line_converts(self):
        # A frame transformation with rotations of a few arc-seconds, which WKT carries to
        # within a millimetre or two.
        helmert = self.path("local.txt")
        with open(helmert, "w") as out:
            out.write("model helmert7\ntx -745.5\nty -365.25\ntz -175\nrx 1.5\nry -2\n"
                      "rz 1.25\nds 3.5\n")
        wgs84 = QgsCoordinateReferenceSystem("EPSG:4326")
        for transform in ["default", "garmin-taiwan", "-760.5,-360,-180", helmert]:
            result = self.register(transform)
            for output, code, (x, y) in self.SYSTEMS:
                with self.subTest(transform=transform, system=code):
                    crs = QgsCoordinateReferenceSystem(result[output])
                    self.assertTrue(crs.isValid(), result[output])
                    to_wgs84 = QgsCoordinateTransform(crs, wgs84, QgsProject.instance())
                    point = to_wgs84.transform(QgsPointXY(x, y))
                    text = convert_point("{} {}".format(x, y), code, "wgs84", "-p", "15",
                                         *runner.transformation_arguments(transform))
                    # Within 2 mm: WKT has no form for the engine's one-pass latitude, which
                    # moves a point by 0.013 mm per metre of height after the shift.
                    metres = 6371000 * math.radians(1)
                    east = (point.x() - float(text[0])) * metres * math.cos(math.radians(point.y()))
                    north = (point.y() - float(text[1])) * metres
                    self.assertLess(math.hypot(east, north), 0.002, (point, text))

    def test_names_tell_the_shifts_apart_and_a_second_run_updates(self):
        registry = QgsApplication.coordinateReferenceSystemRegistry()
        other = self.path("other")
        os.mkdir(other)
        common = os.path.join(DATA, "fit", "taiwan9.txt")
        run_cli("fit", common, "--model", "shift3", "-o", self.path("local.txt"))
        run_cli("fit", common, "--model", "helmert7", "-o", os.path.join(other, "local.txt"))
        transforms = ["default", "garmin-taiwan", "-752,-358,-180", self.path("local.txt"),
                      os.path.join(other, "local.txt")]
        names = {}
        for transform in transforms:
            result = self.register(transform)
            for output, _, _ in self.SYSTEMS:
                details = [d for d in registry.userCrsList()
                           if "USER:{}".format(d.id) == result[output]]
                self.assertEqual(len(details), 1)
                names[(transform, output)] = details[0].name
        self.assertEqual(len(set(names.values())), len(names), names)
        for (transform, output), name in names.items():
            self.assertIn("TWD67", name)
        count = len(registry.userCrsList())
        again = self.register("garmin-taiwan")
        self.assertEqual(len(registry.userCrsList()), count)
        for output, _, _ in self.SYSTEMS:
            self.assertEqual(
                [d.name for d in registry.userCrsList()
                 if "USER:{}".format(d.id) == again[output]],
                [names[("garmin-taiwan", output)]])

    def test_a_transformation_with_no_link_to_wgs84_is_refused(self):
        plane = self.path("plane.txt")
        run_cli("fit", os.path.join(DATA, "fit", "taiwan9.txt"), "--model", "plane4", "-o",
                plane)
        registry = QgsApplication.coordinateReferenceSystemRegistry()
        count = len(registry.userCrsList())
        for transform in ["plane4", plane, "no-such-set"]:
            with self.subTest(transform):
                with self.assertRaises(QgsProcessingException):
                    self.register(transform)
                self.assertEqual(len(registry.userCrsList()), count)


class ProviderTest(Scratch):
    def set_locale(self, locale):
        settings = QgsSettings()
        settings.setValue("locale/overrideFlag", True)
        settings.setValue("locale/userLocale", locale)
        self.addCleanup(settings.remove, "locale/overrideFlag")
        self.addCleanup(settings.remove, "locale/userLocale")

    def test_the_algorithms_show_in_the_language_of_qgis(self):
        registry = QgsApplication.processingRegistry()
        # locale, expected display names of the four algorithms
        cases = [
            ("en_US", {"convertlayer": "Convert layer (TWD67, TWD97, WGS84)",
                       "converttable": "Convert table (CSV or text with point numbers)",
                       "fit": "Fit a transformation to common points",
                       "registercrs": "Register TWD67 coordinate systems in QGIS"}),
            ("zh-Hant", {"convertlayer": "轉換圖層（TWD67、TWD97、WGS84）",
                         "converttable": "轉換表格（含點號之 CSV 或文字檔）",
                         "fit": "共同點擬合轉換參數",
                         "registercrs": "將 TWD67 坐標系統加入 QGIS"}),
            ("zh_TW", {"convertlayer": "轉換圖層（TWD67、TWD97、WGS84）"}),
        ]
        for locale, names in cases:
            with self.subTest(locale):
                self.set_locale(locale)
                for name, display in names.items():
                    algorithm = registry.createAlgorithmById("kestrome:" + name)
                    self.assertEqual(algorithm.displayName(), display)
                    # Parameters and help follow too.
                    english = locale.startswith("en")
                    self.assertEqual(all(ord(c) < 128 for c in algorithm.shortHelpString()),
                                     english)

    def test_the_provider_and_its_algorithms(self):
        provider = QgsApplication.processingRegistry().providerById("kestrome")
        self.assertIsNotNone(provider)
        self.assertEqual(sorted(a.id() for a in provider.algorithms()),
                         ["kestrome:convertlayer", "kestrome:converttable", "kestrome:fit",
                          "kestrome:registercrs"])
        self.assertIn("gpkg", provider.supportedOutputVectorLayerExtensions())
        self.assertNotIn("csv", provider.supportedOutputVectorLayerExtensions())
        convert = QgsApplication.processingRegistry().algorithmById("kestrome:convertlayer")
        self.assertEqual(convert.parameterDefinition("FROM").defaultValue(), "auto")
        self.assertTrue(convert.parameterDefinition("TRANSFORM").flags()
                        & convert.parameterDefinition("TRANSFORM").FlagOptional)

    def test_where_kestrome_convert_is_found(self):
        settings = QgsSettings()
        self.addCleanup(settings.remove, runner.SETTINGS_KEY)
        path = os.environ["PATH"]
        self.addCleanup(os.environ.__setitem__, "PATH", path)
        without = os.pathsep.join(p for p in path.split(os.pathsep)
                                  if not os.path.exists(os.path.join(p, "kestrome-convert")))
        not_a_program = self.path("notes.txt")
        open(not_a_program, "w").close()
        # PATH, the setting, what is found or the text of the failure
        cases = [
            (path, "", CONVERT, None),
            (without, CONVERT, CONVERT, None),
            (without, os.path.dirname(CONVERT), CONVERT, None),
            (path, not_a_program, None, not_a_program),
            (without, "", None, "kestrome-convert was not found"),
        ]
        for search, setting, found, failure in cases:
            with self.subTest(search=search, setting=setting):
                os.environ["PATH"] = search
                settings.setValue(runner.SETTINGS_KEY, setting)
                if found:
                    self.assertEqual(os.path.realpath(runner.find_convert()),
                                     os.path.realpath(found))
                else:
                    with self.assertRaises(QgsProcessingException) as raised:
                        runner.find_convert()
                    self.assertIn(failure, str(raised.exception))

    def test_transformation_words(self):
        cases = [
            ("", []),
            ("plane4", ["--method", "plane4"]),
            ("garmin-taiwan", ["-s", "garmin-taiwan"]),
            ("1990", ["-s", "1990"]),
            ("-752, -358, -179", ["-s", "-752,-358,-179"]),
            ("/data/local.txt", ["--transform", "/data/local.txt"]),
            ("1990.txt", ["--transform", "1990.txt"]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(runner.transformation_arguments(text), expected)


def qgis_process_bin():
    found = os.environ.get("QGIS_PROCESS_BIN") or shutil.which("qgis_process.bin")
    if found:
        return found
    candidates = glob.glob("/usr/lib/qgis/qgis_process.bin") + glob.glob(
        "/usr/lib/*/qgis/qgis_process.bin") + glob.glob("/usr/libexec/qgis/qgis_process.bin")
    return candidates[0] if candidates else None


class QgisProcessTest(Scratch):
    """The plugin as QGIS's own command line runs it."""

    @classmethod
    def qgis_process(cls, *arguments):
        environment = dict(os.environ, HOME=cls.home, QGIS_PLUGINPATH=PLUGIN_PATH,
                           QT_QPA_PLATFORM="offscreen")
        return subprocess.run([cls.program] + list(arguments), capture_output=True,
                              env=environment, cwd=cls.home, timeout=600)

    @classmethod
    def setUpClass(cls):
        cls.program = qgis_process_bin()
        if cls.program is None:
            raise AssertionError("qgis_process.bin not found")
        # A home of its own, where qgis_process keeps its profile and the plugin's state.
        cls.home = tempfile.mkdtemp(prefix="kestrome-qgis-home-")
        enabled = cls.qgis_process("plugins", "enable", "kestrome")
        if enabled.returncode != 0:
            raise AssertionError(enabled.stderr.decode() + enabled.stdout.decode())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.home, True)

    def test_convertlayer_equals_the_command_line(self):
        source = self.path("in.gpkg")
        write_layer(source, "GPKG", TWD67_FEATURES)
        ours = self.path("ours.gpkg")
        ran = self.qgis_process("run", "kestrome:convertlayer", "--", "INPUT=" + source,
                                "FROM=grs67", "TO=twd97", "OUTPUT=" + ours)
        self.assertEqual(ran.returncode, 0, ran.stderr.decode() + ran.stdout.decode())
        run_cli("grs67", "twd97", source, "-o", self.path("cli.gpkg"))
        self.assertEqual(layer_contents(ours), layer_contents(self.path("cli.gpkg")))

    def test_a_failure_is_qgis_process_s_exit_status(self):
        source = self.path("in.gpkg")
        write_layer(source, "GPKG", [("POINT (250000 12000000)", "beyond")])
        ran = self.qgis_process("run", "kestrome:convertlayer", "--", "INPUT=" + source,
                                "FROM=grs67", "TO=twd97", "OUTPUT=" + self.path("out.gpkg"))
        self.assertNotEqual(ran.returncode, 0)
        self.assertIn("in.gpkg:points:1", ran.stdout.decode() + ran.stderr.decode())


if __name__ == "__main__":
    unittest.main()
