"""The Python client against the real component, registered in the registry of XDG_DATA_HOME."""

import array
import ast
import contextlib
import datetime
import decimal
import enum
import gc
import inspect
import mmap
import os
import pydoc
import struct
import subprocess
import sys
import tempfile
import typing
import unittest

import zavrix

DISP_E_EXCEPTION = -0x7FFDFFF7
DISP_E_TYPEMISMATCH = -0x7FFDFFFB
DISP_E_UNKNOWNNAME = -0x7FFDFFFA
DISP_E_BADPARAMCOUNT = -0x7FFDFFF2
DISP_E_PARAMNOTOPTIONAL = -0x7FFDFFF1
ERROR_INVALID_NAME = -0x7FF8FF85
REGDB_E_CLASSNOTREG = -0x7FFBFEAC
HRESULT_PATH_NOT_FOUND = -0x7FF8FFFD
CLSID_ZAVRIX = "{2A45A3B8-98C0-4372-B964-5E1153FEFF83}"
C = zavrix.constants


def setUpModule():
    zavrix.register(zavrix.module_path())


def tearDownModule():
    zavrix.unregister(zavrix.module_path())


class ZavrixCase(unittest.TestCase):
    """One object on a new file in a folder of the test's own."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "data.bin")
        self.z = self.open_object(self.path)

    def tearDown(self):
        del self.z
        gc.collect()
        self.folder.cleanup()

    @staticmethod
    def open_object(path):
        z = zavrix.Dispatch("Zavrix")
        assert z.Initialize() == 0
        assert z.Open(path, Create=True, Truncate=True) == 0
        return z

    def contents(self):
        self.assertEqual(self.z.Flush(), 0)
        with open(self.path, "rb") as file:
            return file.read()


class ValueTest(ZavrixCase):
    # Value, the bytes it is stored in, and a VARIANT of the same type to read it back into.
    CASES = [
        (7, 4, 0),
        (-2**31, 4, 0),
        (-1.5e300, 8, 0.0),
        (True, 2, False),
        ("h\u00e9llo \u2713", 4 + 2 * 7, ""),
        (datetime.datetime(2024, 2, 29, 13, 45, 30), 8, datetime.datetime(2000, 1, 1)),
        (decimal.Decimal("-12345.678901234567890123"), 16, decimal.Decimal(0)),
        (b"\x00\x01\xff", 3, bytes(3)),
        (bytearray(b"\x7f\x80"), 2, bytearray(2)),
        (array.array("B", [1, 255]), 2, array.array("B", [0, 0])),
        (array.array("h", [-2, 32767]), 4, array.array("h", [0, 0])),
        (array.array("i", [-(2**31), 5]), 8, array.array("i", [0, 0])),
        (array.array("f", [0.5, -2.25]), 8, array.array("f", [0, 0])),
        (array.array("d", [1e-300, 3.5]), 16, array.array("d", [0, 0])),
        ([1, "two", [3.5, True]], 4 + (4 + 6) + 8 + 2, [0, "", [0.0, False]]),
        ((-7, b"\x01"), 4 + 1, [0, bytes(1)]),
    ]

    def test_every_type_is_stored_as_its_variant_type_and_comes_back(self):
        for value, stored, prototype in self.CASES:
            with self.subTest(value=value):
                self.assertEqual(self.z.SetSize(0), 0)
                self.assertGreater(self.z.PutVariant(value, -1, 0), 0)
                self.assertEqual(self.z.GetSize(), stored)
                count, back = self.z.GetVariant(prototype, -1, 0)
                self.assertGreater(count, 0)
                expected = list(value) if isinstance(value, tuple) else value
                self.assertEqual(back, expected)
                self.assertIs(type(back), type(expected))

    def test_integers_beyond_32_bits_go_as_64_bits(self):
        # The engine stores no 64-bit integers; the method's 32-bit parameter refuses the value,
        # where a truncated one (1) would have been taken.
        with self.assertRaises(zavrix.ComError) as caught:
            self.z.SetPosition(2**32 + 1)
        self.assertEqual(caught.exception.hresult, DISP_E_TYPEMISMATCH)
        self.assertEqual(caught.exception.argument, 0)

    def test_none_is_an_empty_in_out_argument_and_an_omitted_one_elsewhere(self):
        self.z.PutLong(array.array("i", [10, 20]), -1, 0)
        self.assertEqual(self.z.GetLong(None, 1, 4), (1, 20))
        self.assertEqual(self.z.GetLong(None, None, 4), (1, 20))   # NumberOfElements omitted
        self.assertEqual(self.z.SetPosition(0), 0)
        self.assertEqual(self.z.GetLong(None, 1, None), (1, 10))  # at the current position

    def test_an_omitted_in_out_argument_comes_back_as_none(self):
        result, created, modified, accessed = self.z.GetTimeStamp(ModificationDate=None)
        self.assertGreaterEqual(result, 0)
        self.assertEqual((created, accessed), (None, None))
        self.assertLess(abs(modified - datetime.datetime.now()), datetime.timedelta(minutes=5))
        result, *dates = self.z.GetTimeStamp(None, None, None)
        self.assertTrue(all(isinstance(date, datetime.datetime) for date in dates))

    def test_values_without_a_variant_type_are_refused_before_the_call(self):
        cases = [(2**64, OverflowError), (object(), TypeError),
                 (array.array("u", "x"), TypeError), (["text", object()], TypeError)]
        for value, error in cases:
            with self.subTest(value=value), self.assertRaises(error):
                self.z.PutVariant(value)
        self.assertEqual(self.z.GetSize(), 0)


class MethodTest(ZavrixCase):
    def test_initialize_with_defaults(self):
        z = zavrix.Dispatch("Zavrix")
        self.assertEqual(z.Initialize(), 0)
        self.assertEqual(z.GetMode(), C.ZVX_MODE_RDWR_CLOSE)
        self.assertEqual(z.GetBufferSize(), 16384)

    def test_open_put_get_close(self):
        numbers = array.array("i", [1, 22, 333, -4444])
        self.assertEqual(self.z.PutLong(numbers, 4, 0), 4)
        self.assertEqual(self.z.GetLong(array.array("i", [0] * 3), 3, 4),
                         (3, array.array("i", [22, 333, -4444])))
        self.assertEqual(struct.unpack_from("<4i", self.contents()), tuple(numbers))
        count, data = self.z.GetByte(bytearray(16), 16, 0)
        self.assertEqual((count, data), (16, bytearray(self.contents())))
        self.assertEqual(self.z.Close(), 0)
        self.assertEqual(self.z.GetFile(), -1)

    def test_texts_in_the_four_layouts(self):
        cases = [(C.ZVX_TEXT_PREFIXED, None), (C.ZVX_TEXT_NULLTERM, b"hello, file\0"),
                 (C.ZVX_TEXT_CRLFTERM, b"hello, file\r\n"), (C.ZVX_TEXT_STRING, b"hello, file")]
        for layout, stored in cases:
            with self.subTest(layout=layout):
                self.z.SetSize(0)
                self.assertGreater(self.z.PutText("hello, file", 11, 0, layout), 0)
                # The count of a text read includes its terminator.
                self.assertEqual(self.z.GetText(None, 11, 0, layout), (12, "hello, file"))
                if stored is not None:
                    self.assertEqual(self.contents(), stored)
                self.z.SetSize(0)
                self.z.PutUnicodeText("\u00e9t\u00e9 \u2603", -1, 0, Format=layout)
                count, text = self.z.GetUnicodeText(None, 5, 0, layout)
                self.assertEqual(text, "\u00e9t\u00e9 \u2603")

    def test_search_finds_the_offset_or_says_not_found(self):
        self.z.PutLong(array.array("i", [1, 22, 333, 4444]), -1, 0)
        self.assertEqual(self.z.FindLong(array.array("i", [333]), 1, 0), 8)
        self.assertEqual(self.z.FindLong(array.array("i", [999]), 1, 0), C.ZVX_FAILURE_NOTFOUND)
        self.z.PutText("Hello, FILE", -1, 16, C.ZVX_TEXT_STRING)
        self.assertEqual(self.z.FindText("file", 4, 0, -1, C.ZVX_FIND_TEXT_STRING), 23)
        self.assertEqual(self.z.FindText("file", 4, 0, -1,
                                         C.ZVX_FIND_TEXT_STRING | C.ZVX_FIND_TEXT_MATCHCASE),
                         C.ZVX_FAILURE_NOTFOUND)

    def test_copy_between_two_objects(self):
        other_path = os.path.join(self.folder.name, "other.bin")
        other = self.open_object(other_path)
        self.z.PutText("abcdefgh", 8, 0, C.ZVX_TEXT_STRING)
        other.PutText("0123456789", 10, 0, C.ZVX_TEXT_STRING)
        self.assertEqual(self.z.Copy(other, 3, -1, 1, False), 5)     # out: defgh into other
        self.assertEqual(self.z.Copy(other, 8, 100, -1, True), 2)    # in: "89" appended
        self.assertEqual(other.Flush(), 0)
        with open(other_path, "rb") as file:
            self.assertEqual(file.read(), b"0defgh6789")
        self.assertEqual(self.contents(), b"abcdefgh89")

    def test_named_arguments(self):
        self.z.PutLong(array.array("i", [5, 6, 5]), -1, 0)
        self.assertEqual(self.z.FindLong(array.array("i", [5]), 1, Options=C.ZVX_FIND_REVERSE), 8)
        self.assertEqual(self.z.FindLong(array.array("i", [5]), StartingPosition=4,
                                         NumberOfElements=1), 8)
        with self.assertRaises(zavrix.ComError) as caught:
            self.z.FindDouble(array.array("d", [5]), 1, Options=C.ZVX_FIND_REVERSE)
        self.assertEqual(caught.exception.hresult, DISP_E_UNKNOWNNAME)

    def test_by_class_identifier_and_unknown_names(self):
        z = zavrix.Dispatch(CLSID_ZAVRIX)
        self.assertEqual(z.Initialize(C.ZVX_MODE_READ, 4096), 0)
        self.assertEqual(z.GetBufferSize(), 4096)
        with self.assertRaises(AttributeError):
            z.NoSuchMethod
        with self.assertRaises(AttributeError):
            C.NO_SUCH_CONSTANT
        self.assertIn("ZVX_FOLDER_EXEC", dir(C))


class ErrorTest(ZavrixCase):
    def test_a_failure_raises_com_error_with_the_error_object(self):
        with self.assertRaises(zavrix.ComError) as caught:
            self.z.Open(os.path.join(self.folder.name, "missing", "x.bin"))
        error = caught.exception
        self.assertEqual(error.hresult, DISP_E_EXCEPTION)
        self.assertEqual(error.scode, HRESULT_PATH_NOT_FOUND)
        self.assertEqual(error.source, "Zavrix COM object")
        self.assertEqual(error.description, "A folder of the path could not be found.\r\n")
        self.assertIsNone(error.argument)
        self.assertEqual(self.z.GetFailure(), C.ZVX_FAILURE_OPEN)
        # Both results by the names that the platform's headers give them.
        self.assertIn("0x80020009 (DISP_E_EXCEPTION): 0x80070003 (ERROR_PATH_NOT_FOUND)", str(error))

    def test_after_enable_error_handling_false_failures_are_results(self):
        self.z.EnableErrorHandling(False)
        self.assertEqual(self.z.Open(os.path.join(self.folder.name, "missing", "x.bin")),
                         C.ZVX_FAILURE_OPEN)

    def test_argument_errors_name_the_argument(self):
        cases = [(lambda: self.z.SetPosition("not a number"), 0),
                 (lambda: self.z.Expand(0, "x"), 1),
                 (lambda: self.z.Initialize(BufferSize="x"), "BufferSize")]
        for call, argument in cases:
            with self.subTest(argument=argument), self.assertRaises(zavrix.ComError) as caught:
                call()
            self.assertEqual(caught.exception.hresult, DISP_E_TYPEMISMATCH)
            self.assertEqual(caught.exception.argument, argument)


class LifetimeTest(ZavrixCase):
    def test_the_object_is_released_when_python_drops_it(self):
        # The file stays locked while its object lives; the release closes it.
        second = zavrix.Dispatch("Zavrix")
        second.Initialize()
        second.EnableErrorHandling(False)
        self.assertLess(second.Open(self.path, Timeout=0), 0)
        method = self.z.GetSize
        del self.z
        self.assertLess(second.Open(self.path, Timeout=0), 0)   # the method keeps it alive
        del method
        self.assertEqual(second.Open(self.path, Timeout=0), 0)
        self.z = second

    @unittest.skipIf(os.environ.get("TRESK_SANITIZED"),
                     "the sanitizer's quarantine of freed memory hides what this test measures")
    def test_memory_stays_flat_over_100000_calls(self):
        longs = array.array("i", range(1000))
        text = "x" * 2000
        self.z.PutLong(longs, -1, 0)
        self.z.PutText(text, -1, 4000, C.ZVX_TEXT_PREFIXED)
        end = self.z.GetSize()
        failing = zavrix.Dispatch("Zavrix")
        failing.Initialize()
        shape = [0, 0.0, bytes(16)] * 20

        def refused(call, error):
            try:
                call()
            except error:
                pass

        def calls():   # ten calls
            self.z.GetLong(array.array("i", bytes(4000)), 1000, 0)      # SAFEARRAY both ways
            self.z.GetByte(memoryview(bytearray(4000)), 4000, 0)       # a buffer both ways
            self.z.GetLong(None, 1, FilePosition=8)                    # one value, named
            self.z.GetText(None, -1, 4000, C.ZVX_TEXT_PREFIXED)          # BSTR out
            self.z.FindText(text, -1, 0, -1, C.ZVX_FIND_TEXT_PREFIXED)   # BSTR in
            self.z.PutVariant([decimal.Decimal(1), [text]], -1, end)     # nested arrays
            self.z.GetVariant(shape, -1, 0)                              # records
            refused(lambda: failing.Open("/nonexistent/" + text), zavrix.ComError)  # EXCEPINFO
            refused(lambda: self.z.PutVariant([text, object()]), TypeError)  # refused half-way
            refused(lambda: self.z.Open(text + "\0"), zavrix.ComError)        # name refused

        for _ in range(1000):
            calls()
        gc.collect()
        before = resident_bytes()
        for _ in range(10000):   # 100,000 calls
            calls()
        gc.collect()
        grown = resident_bytes() - before
        # Each pass moves 4 kB arrays and texts both ways; a leak of any one of them grows the
        # process by 40 MB or more.
        self.assertLess(grown, 2 * 1024 * 1024)


class BufferTest(ZavrixCase):
    def test_buffers_go_as_typed_arrays_by_their_format(self):
        cases = [(memoryview(array.array("d", [0.5, -3.0])), array.array("d", [0, 0]), 16),
                 (memoryview(array.array("H", [1, 65535])).toreadonly(), array.array("H", [0, 0]),
                  4),
                 (memoryview(bytes(range(10)))[::3], bytes(4), 4)]
        for value, prototype, stored in cases:
            with self.subTest(value=value):
                self.assertEqual(self.z.SetSize(0), 0)
                self.assertGreater(self.z.PutVariant(value, -1, 0), 0)
                self.assertEqual(self.z.GetSize(), stored)
                count, back = self.z.GetVariant(prototype, -1, 0)
                self.assertEqual(bytes(back), bytes(memoryview(value)))

    def test_records_read_back_into_a_list_of_typed_values(self):
        records = [(index, index / 4, b"name-%011d" % index) for index in range(1000)]
        flat = [value for record in records for value in record]
        self.assertGreater(self.z.PutVariant(flat, -1, 0), 0)
        self.assertEqual(list(struct.iter_unpack("<id16s", self.contents())), records)
        count, back = self.z.GetVariant([0, 0.0, bytes(16)] * 1000, -1, 0)
        self.assertEqual(back, flat)

    def test_a_buffer_of_4_gib_or_more_is_refused_before_it_is_copied(self):
        try:
            huge = mmap.mmap(-1, 4 << 30)
        except (OSError, OverflowError) as error:
            self.skipTest(f"no 4 GiB mapping here: {error}")
        with huge, memoryview(huge) as view:
            with self.assertRaisesRegex(OverflowError, "PutByte.*ByteBuffer.*4 GiB"):
                self.z.PutByte(view, -1, 0)
        self.assertEqual(self.z.GetSize(), 0)


class DiscoveryTest(ZavrixCase):
    def test_dir_lists_every_method_before_a_call(self):
        z = zavrix.Dispatch("Zavrix")
        names = dir(z)
        for name in ("Initialize", "GetLong", "PutVariant", "FindText", "SplitPath",
                     "GetSize64", "FindText64", "OpenMemory"):
            self.assertIn(name, names)
        self.assertNotIn("GetTextAlloc", names)

    def test_help_doc_and_signature_come_from_the_type_library(self):
        method = self.z.GetLong
        self.assertIn("Reads long integer (32 bit) sequence.", method.__doc__)
        self.assertIn("LongBuffer: VARIANT, in/out", method.__doc__)
        self.assertIn("Reads long integer (32 bit) sequence.",
                      pydoc.render_doc(method, renderer=pydoc.plaintext))
        parameters = inspect.signature(method).parameters
        self.assertEqual(list(parameters), ["LongBuffer", "NumberOfElements", "FilePosition"])
        self.assertIs(parameters["LongBuffer"].default, inspect.Parameter.empty)
        self.assertEqual(parameters["FilePosition"].default, -1)
        self.assertEqual(inspect.signature(self.z.Initialize).parameters["Mode"].default, 259)
        self.assertEqual(method.__name__, "GetLong")
        wide = inspect.signature(self.z.FindText64)
        self.assertIs(wide.return_annotation, int)
        self.assertIs(wide.parameters["Options"].annotation,
                      typing.Optional[zavrix.TextSearchOptions])
        self.assertIn("StartingPosition: hyper, in, optional, default 0", self.z.FindText64.__doc__)

    def test_enumerations_are_enum_classes_and_the_flat_constants_stay(self):
        self.assertIsInstance(zavrix.ModeOfOperation.ZVX_MODE_RDWR, enum.IntFlag)
        self.assertEqual(zavrix.ModeOfOperation.ZVX_MODE_RDWR, C.ZVX_MODE_RDWR)
        self.assertEqual(zavrix.TextFormat.ZVX_TEXT_STRING, 4)
        self.assertIsInstance(zavrix.FailureType.ZVX_FAILURE_NOTFOUND, enum.IntEnum)
        self.assertEqual(zavrix.FailureType.ZVX_FAILURE_NOTFOUND, -2**31)
        self.assertEqual(zavrix.ModeOfOperation.__doc__, "Modes of operation.")
        self.assertIn("FolderType", dir(zavrix))
        self.assertEqual(self.z.GetMode(), zavrix.ModeOfOperation.ZVX_MODE_RDWR_CLOSE)

    def test_constants_are_read_without_the_component_registered(self):
        with tempfile.TemporaryDirectory() as empty:
            script = ("import zavrix; print(zavrix.constants.ZVX_MODE_RDWR, "
                      "int(zavrix.TextFormat.ZVX_TEXT_CRLFTERM))")
            ran = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                                 env=dict(os.environ, XDG_DATA_HOME=empty), check=True)
        self.assertEqual(ran.stdout.split(), ["3", "2"])

    def test_the_package_carries_a_stub_and_its_version(self):
        folder = os.path.dirname(zavrix.__file__)
        self.assertTrue(os.path.isfile(os.path.join(folder, "py.typed")))
        with open(os.path.join(folder, "__init__.pyi"), encoding="utf-8") as file:
            stub = ast.parse(file.read())
        dispatch = next(node for node in stub.body
                        if isinstance(node, ast.ClassDef) and node.name == "Dispatch")
        methods = {node.name for node in dispatch.body if isinstance(node, ast.FunctionDef)}
        self.assertLessEqual({"GetLong", "PutVariant", "Close", "__enter__"}, methods)
        classes = {node.name for node in stub.body if isinstance(node, ast.ClassDef)}
        self.assertLessEqual({"ModeOfOperation", "FolderType", "ComError"}, classes)

    def test_with_closes_the_file_and_keeps_the_block_error(self):
        path = os.path.join(self.folder.name, "with.bin")
        probe = zavrix.Dispatch("Zavrix")
        probe.Initialize()
        probe.EnableErrorHandling(False)
        for error in (None, ValueError("from the block")):
            with self.subTest(error=error), contextlib.suppress(ValueError):
                with zavrix.Dispatch("Zavrix") as held:
                    held.Initialize(C.ZVX_MODE_RDWR)   # only Close releases the file
                    self.assertEqual(held.Open(path, Create=True), 0)
                    self.assertLess(probe.Open(path, Timeout=0), 0)
                    if error:
                        raise error
                self.assertIsNone(error)   # an error of the block goes on
            self.assertEqual(held.GetFile(), -1)   # closed although `held` lives
            self.assertEqual(probe.Open(path, Timeout=0), 0)
            self.assertEqual(probe.Close(), 0)

    def test_repr_names_the_class_and_the_file_and_wrappers_of_one_object_are_equal(self):
        self.z.EnableErrorHandling(False)
        self.assertEqual(self.z.PutLong(array.array("i", [1]), 1, 100), C.ZVX_FAILURE_INTERNAL)
        self.assertEqual(repr(self.z), f"<zavrix.Dispatch Zavrix: file {self.path!r}>")
        self.assertEqual((self.z.GetFailure(), self.z.GetError()), (C.ZVX_FAILURE_INTERNAL, 87))
        other = zavrix.Dispatch("Zavrix")
        self.assertEqual(repr(other), "<zavrix.Dispatch Zavrix: no file>")
        again = zavrix.Dispatch(self.z._interface)
        self.assertEqual(again, self.z)
        self.assertEqual(hash(again), hash(self.z))
        self.assertNotEqual(other, self.z)

    def test_com_error_is_shaped_as_python_com_clients_shape_it(self):
        with self.assertRaises(zavrix.ComError) as caught:
            self.z.Open(os.path.join(self.folder.name, "missing", "x.bin"))
        hresult, text, details, index = caught.exception.args
        self.assertEqual(hresult, DISP_E_EXCEPTION)
        self.assertEqual(text, str(caught.exception))
        self.assertEqual(details[1:3], ("Zavrix COM object",
                                        "A folder of the path could not be found.\r\n"))
        self.assertEqual(details[5], HRESULT_PATH_NOT_FOUND)
        self.assertIsNone(index)
        with self.assertRaises(zavrix.ComError) as caught:
            self.z.Expand(0, "x")
        self.assertEqual(caught.exception.args[3], 1)


class AdviceTest(ZavrixCase):
    def test_call_errors_name_the_method_and_the_parameter(self):
        cases = [(lambda: self.z.Open(), DISP_E_PARAMNOTOPTIONAL, r"Open\(\).*0 \(FileName\)"),
                 (lambda: self.z.GetSize(1, 2), DISP_E_BADPARAMCOUNT,
                  r"GetSize\(\) takes 0 arguments, 2 given"),
                 (lambda: self.z.SetPosition("x"), DISP_E_TYPEMISMATCH,
                  r"SetPosition\(\): argument 0 \(FilePosition\)"),
                 (lambda: self.z.Initialize(BufferSize="x"), DISP_E_TYPEMISMATCH,
                  r"Initialize\(\): argument 'BufferSize'"),
                 (lambda: self.z.FindLong(array.array("i", [1]), Option=1), DISP_E_UNKNOWNNAME,
                  r"FindLong\(\) has no parameter 'Option'.*did you mean Options")]
        for call, hresult, text in cases:
            with self.subTest(text=text), self.assertRaisesRegex(zavrix.ComError, text) as caught:
                call()
            self.assertEqual(caught.exception.hresult, hresult)

    def test_a_value_without_a_variant_type_names_the_method_and_the_parameter(self):
        with self.assertRaisesRegex(TypeError, r"PutVariant\(\): argument 0 \(VariantBuffer\): "
                                               r"item 1: no VARIANT type for object"):
            self.z.PutVariant([1, object()])
        with self.assertRaisesRegex(OverflowError, r"SetPosition\(\): argument 0"):
            self.z.SetPosition(2**70)

    def test_an_unknown_method_suggests_the_closest_names(self):
        with self.assertRaisesRegex(AttributeError, r"Zavrix has no method 'FindTextA'; "
                                                    r"did you mean FindText"):
            self.z.FindTextA

    def test_names_with_a_nul_are_refused_before_the_call(self):
        target = os.path.join(self.folder.name, "cut")
        cases = [(lambda: self.z.Open(target + "\0.bin", Create=True), 0),
                 (lambda: self.z.CopyFile(self.path, target + "\0x", False), 1),
                 (lambda: self.z.DeleteFile(FileName=self.path + "\0"), "FileName")]
        for call, argument in cases:
            with self.subTest(argument=argument), self.assertRaises(zavrix.ComError) as caught:
                call()
            self.assertEqual(caught.exception.hresult, ERROR_INVALID_NAME)
            self.assertEqual(caught.exception.argument, argument)
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["data.bin"])
        with self.assertRaises(AttributeError):
            getattr(self.z, "GetSize\0Junk")
        with self.assertRaises(zavrix.ComError):
            zavrix.Dispatch("Zavrix\0")


class LargeFileTest(ZavrixCase):
    """The 64-bit methods of IZavrix2 with plain ints, on a sparse file of 10 GiB."""

    GIB = 1 << 30
    RECORD = 1 << 20
    RECORDS = 10240

    def make_sparse_records(self, step):
        """Record k (every `step`-th of 1 MiB) holds 0x5A000000 | k; skips the test where the
        temporary folder keeps no sparse files."""
        self.z.Close()
        with open(self.path, "wb") as file:
            file.truncate(self.RECORDS * self.RECORD)
            for k in range(0, self.RECORDS, step):
                file.seek(k * self.RECORD)
                file.write(struct.pack("<i", 0x5A000000 | k))
        if os.stat(self.path).st_blocks * 512 >= self.RECORDS * self.RECORD // 16:
            self.skipTest("the temporary folder's file system keeps no sparse file of 10 GiB: "
                          "set TMPDIR to a folder on ext4, xfs, btrfs or tmpfs")
        # Read only: a file written back would take long to remove, hole by hole.
        self.assertEqual(self.z.Initialize(C.ZVX_MODE_READ | C.ZVX_MODE_CLOSE), 0)
        self.assertEqual(self.z.Open(self.path), 0)

    def test_a_value_at_5_gib_is_read_and_the_32_bit_view_refuses_the_size(self):
        self.make_sparse_records(5120)
        self.assertEqual(self.z.GetSize64(), 10 * self.GIB)
        self.assertEqual(self.z.SetPosition64(5 * self.GIB), 0)
        self.assertEqual(self.z.GetLong(None), (1, 0x5A000000 | 5120))
        position = self.z.GetPosition64()
        self.assertIs(type(position), int)
        self.assertEqual(position, 5 * self.GIB + 4)
        self.z.EnableErrorHandling(False)
        self.assertEqual(self.z.GetSize(), C.ZVX_FAILURE_GETSIZE)

    def test_a_walk_reads_every_record_of_10_gib(self):
        self.make_sparse_records(16)
        buffer = array.array("i", [0])
        for k in range(0, self.RECORDS, 16):
            self.assertEqual(self.z.GetLong(buffer, 1), (1, array.array("i", [0x5A000000 | k])))
            self.assertEqual(self.z.Skip64(16 * self.RECORD - 4), 16 * self.RECORD - 4)
        self.assertEqual(self.z.GetPosition64(), 10 * self.GIB)
        self.assertEqual(self.z.FindLong64(array.array("i", [0x5A000000 | 8192]), 1,
                                           4 * self.GIB), 8 * self.GIB)

    def test_numbers_beyond_a_parameter_are_told_with_its_range(self):
        with self.assertRaisesRegex(zavrix.ComError,
                                    r"SetPosition\(\): argument 0 \(FilePosition\) .*32-bit "
                                    r"integer takes -2147483648 to 2147483647; SetPosition64\(\) "
                                    r"takes 64-bit values") as caught:
            self.z.SetPosition(5 * self.GIB)
        self.assertEqual(caught.exception.hresult, DISP_E_TYPEMISMATCH)
        with self.assertRaisesRegex(OverflowError,
                                    r"Skip64\(\): argument 0 \(Offset\): .* does not fit a "
                                    r"64-bit integer"):
            self.z.Skip64(2**63)


class MemoryFileTest(ZavrixCase):
    def test_bytes_in_are_read_back_and_the_descriptor_holds_them(self):
        self.assertEqual(self.z.OpenMemory(b"\x01\x02\x03\x04\x05"), 0)
        self.assertEqual(self.z.GetSize64(), 5)
        self.assertEqual(self.z.GetName(), "")
        self.assertEqual(self.z.GetByte(bytearray(5)), (5, bytearray(b"\x01\x02\x03\x04\x05")))
        self.assertEqual(self.z.PutLong(0x64636261, -1, 0), 1)
        self.assertEqual(self.z.Flush(), 0)
        with mmap.mmap(self.z.GetFile(), 5, prot=mmap.PROT_READ) as mapped:
            self.assertEqual(mapped[:], b"abcd\x05")

    def test_omitted_bytes_give_empty_memory_and_close_frees_it(self):
        self.assertEqual(self.z.OpenMemory(), 0)
        self.assertEqual(self.z.GetSize64(), 0)
        descriptor = self.z.GetFile()
        self.assertEqual(self.z.Close(), 0)
        with self.assertRaises(OSError):
            os.fstat(descriptor)
        self.assertEqual(self.z.Open(self.path), 0)


class RegistrationTest(unittest.TestCase):
    def test_unregistered_classes_cannot_be_created(self):
        path = zavrix.module_path()
        zavrix.unregister(path)
        try:
            for name in ("Zavrix", CLSID_ZAVRIX):
                with self.subTest(name=name), self.assertRaises(zavrix.ComError) as caught:
                    zavrix.Dispatch(name)
                self.assertIn(f"the class {name!r} is not registered", str(caught.exception))
                self.assertIn("zavrix-register " + path, str(caught.exception))
            self.assertEqual(caught.exception.hresult, REGDB_E_CLASSNOTREG)
        finally:
            zavrix.register(path)
        self.assertEqual(zavrix.Dispatch("Zavrix").Initialize(), 0)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


if __name__ == "__main__":
    unittest.main()
