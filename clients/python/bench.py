"""The Python client against struct over the same bytes, in one run.

    PYTHONPATH=build/clients/python XDG_DATA_HOME=SCRATCH taskset -c 14 python3 clients/python/bench.py

Registers the module in the registry of XDG_DATA_HOME (point it at a scratch folder). Each case
runs REPEATS times, the client and its struct anchor taking turns; the best time of each is kept.
"""

import array
import os
import struct
import sys
import tempfile
import time

# The built package (PYTHONPATH), not the sources beside this script.
sys.path = [folder for folder in sys.path if os.path.abspath(folder or ".") !=
            os.path.dirname(os.path.abspath(__file__))]
import zavrix  # noqa: E402

COUNT = 100_000
RECORDS = 1_000_000
REPEATS = 5
RECORD = struct.Struct("<id16s")   # int32, double, 16 bytes of 8-bit text


def main():
    zavrix.register(zavrix.module_path())
    folder = tempfile.TemporaryDirectory()
    with zavrix.Dispatch("Zavrix") as z:
        z.Initialize()
        z.Open(os.path.join(folder.name, "longs.bin"), Create=True, Truncate=True)
        longs(z)
    with zavrix.Dispatch("Zavrix") as z:
        z.Initialize()
        z.Open(os.path.join(folder.name, "records.bin"), Create=True, Truncate=True)
        records(z)


def longs(z):
    z.PutLong(array.array("i", range(COUNT)), COUNT, 0)
    z.Flush()
    data = bytes(z.GetByte(bytes(4 * COUNT), 4 * COUNT, 0)[1])
    get_long, set_position = z.GetLong, z.SetPosition
    unpack_one = struct.Struct("<i").unpack_from
    unpack_all = struct.Struct(f"<{COUNT}i").unpack_from

    def client_explicit():
        for offset in range(0, 4 * COUNT, 4):
            get_long(None, 1, offset)

    def client_current():
        set_position(0)
        for _ in range(COUNT):
            get_long(None, 1)

    def struct_single():
        for offset in range(0, 4 * COUNT, 4):
            unpack_one(data, offset)

    def client_bulk():
        get_long(array.array("i", bytes(4 * COUNT)), COUNT, 0)

    def struct_bulk():
        unpack_all(data, 0)

    assert get_long(None, 1, 4 * 12345) == (1, unpack_one(data, 4 * 12345)[0])
    assert list(get_long(array.array("i", bytes(4 * COUNT)), COUNT, 0)[1]) == list(
        unpack_all(data, 0))
    compare("100,000 calls, explicit offsets", client_explicit, struct_single)
    compare("100,000 calls, current position", client_current, struct_single)
    compare("one call of 100,000 elements", client_bulk, struct_bulk)


def records(z):
    values = []
    for index in range(RECORDS):
        values += (index, index * 0.5, b"name-%011d" % index)
    packed = bytearray(RECORD.size * RECORDS)
    pack_into = RECORD.pack_into
    shape = [0, 0.0, bytes(16)] * RECORDS

    def client_write():
        z.PutVariant(values, -1, 0)

    def struct_write():
        for index in range(RECORDS):
            at = 3 * index
            pack_into(packed, RECORD.size * index, values[at], values[at + 1], values[at + 2])

    def client_read():
        return z.GetVariant(shape, -1, 0)[1]

    def struct_read():
        return list(RECORD.iter_unpack(packed))

    compare("1,000,000 records written", client_write, struct_write)
    z.Flush()
    assert z.GetByte(bytes(len(packed)), len(packed), 0)[1] == bytes(packed)
    assert client_read()[3 * 777:3 * 778] == list(struct_read()[777])
    compare("1,000,000 records read", client_read, struct_read)


def compare(name, client, anchor):
    client_time, anchor_time = [], []
    for _ in range(REPEATS):
        client_time.append(_once(client))
        anchor_time.append(_once(anchor))
    client_best, anchor_best = min(client_time), min(anchor_time)
    print(f"{name:34}  client {client_best * 1e3:9.2f} ms   struct {anchor_best * 1e3:9.2f} ms"
          f"   client/struct {client_best / anchor_best:6.2f}")


def _once(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


if __name__ == "__main__":
    main()
