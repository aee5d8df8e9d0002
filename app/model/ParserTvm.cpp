#include "app/model/ParserTvm.h"

#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/model/ModelLog.h"
#include "common/OMesh.h"
#include "common/meshfile/FileBytes.h"
#include "common/meshfile/HalfedgeBuilder.h"
#include "common/meshfile/MeshFileReader.h"
#include "common/savefile/WholeFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QtEndian>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <vector>

namespace ZEL {

namespace {

constexpr char kHeaderText[] = "Export By TARVO!\n";
constexpr int kHeaderSize = 80;
constexpr int kGroupRecordSize = 6;
constexpr int kProgressInterval = 10000;
constexpr char kBinaryMark = 'E';
constexpr char kIdTableMark = 'm';
constexpr char kTextGroupMark = 'n';
// Node ids stay far below the int range so that shifting them never
// overflows.
constexpr int kLargestGroupId = INT_MAX / 2;

std::int32_t loadI32(const unsigned char* p)
{
    return qFromLittleEndian<qint32>(p);
}

double loadF64(const unsigned char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// White space as the C library's formatted input skips it, whatever the
// user's locale.
bool isCSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The base of new node ids: the largest id already in nodes, at least 0.
int baseId(const QList<ModelGroupTree*>& nodes)
{
    int base = 0;
    for (const ModelGroupTree* node : nodes)
        if (node->id > base)
            base = node->id;
    return base;
}

// Buffered little-endian output to a device; remembers the first failure.
class ChunkWriter {
public:
    explicit ChunkWriter(QIODevice& device) : device(device), buffer(1 << 20) {}

    void bytes(const void* data, std::size_t n)
    {
        if (used + n > buffer.size())
            flush();
        if (n > buffer.size()) {
            if (ok)
                ok = device.write(static_cast<const char*>(data), qint64(n)) == qint64(n);
            return;
        }
        std::memcpy(buffer.data() + used, data, n);
        used += n;
    }
    void byte(char c) { bytes(&c, 1); }
    void i32(std::int32_t value)
    {
        unsigned char b[4];
        qToLittleEndian<qint32>(value, b);
        bytes(b, 4);
    }
    void f64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        unsigned char b[8];
        qToLittleEndian<quint64>(bits, b);
        bytes(b, 8);
    }
    bool flush()
    {
        if (used > 0 && ok)
            ok = device.write(buffer.data(), qint64(used)) == qint64(used);
        used = 0;
        return ok;
    }

private:
    QIODevice& device;
    std::vector<char> buffer;
    std::size_t used = 0;
    bool ok = true;
};

}  // namespace

// One pass over a file's bytes. Binary and text form share the record
// logic; only the number primitives differ.
struct ParserTvm::Reader {
    enum class Result { Model, NoModel, Dropped, Damaged, Aborted };

    Reader(ParserTvm& parser, const char* data, std::size_t size)
        : parser(parser), pos(reinterpret_cast<const unsigned char*>(data)),
          end(reinterpret_cast<const unsigned char*>(data) + size),
          text(size > 0 && data[0] != kBinaryMark)
    {
    }

    std::size_t left() const { return std::size_t(end - pos); }

    // --- number primitives ---

    bool readInt(int& value)
    {
        if (!text) {
            if (left() < 4)
                return false;
            value = loadI32(pos);
            pos += 4;
            return true;
        }
        skipSpace();
        const unsigned char* p = pos;
        if (p < end && *p == '+')
            ++p;
        if (p >= end || !(isDigit(*p) || (*p == '-' && p == pos)))
            return false;
        const auto res = std::from_chars(reinterpret_cast<const char*>(p),
                                         reinterpret_cast<const char*>(end), value);
        if (res.ec != std::errc())
            return false;
        pos = reinterpret_cast<const unsigned char*>(res.ptr);
        return true;
    }

    bool readReal(double& value)
    {
        if (!text) {
            if (left() < 8)
                return false;
            value = loadF64(pos);
            pos += 8;
            return true;
        }
        skipSpace();
        const unsigned char* p = pos;
        if (p < end && *p == '+') {
            ++p;
            if (p < end && *p == '-')
                return false;
        }
        const auto res = std::from_chars(reinterpret_cast<const char*>(p),
                                         reinterpret_cast<const char*>(end), value);
        if (res.ec != std::errc())
            return false;
        pos = reinterpret_cast<const unsigned char*>(res.ptr);
        return true;
    }

    void skipSpace()
    {
        while (pos < end && isCSpace(*pos))
            ++pos;
    }

    // Whether V vertices and F faces can still be in the file. Binary: the
    // exact size. Text: every number takes at least one character and one
    // separator, the last one no separator.
    bool fits(std::int64_t v, std::int64_t f) const
    {
        if (!text)
            return 24 * v + 12 * f <= std::int64_t(left());
        return 2 * 3 * (v + f) - 1 <= std::int64_t(left());
    }

    void reportProgress(int record, int face, int faces)
    {
        const double rate = (double(face) / double(faces) + record) * step;
        emit parser.signalTransmitImportRate(int(rate));
    }

    // --- records ---

    Result readRecord(int record, Model3D*& model)
    {
        int index = 0;
        double red = 0.0, green = 0.0, blue = 0.0, solidity = 0.0;
        int vertexCount = 0, faceCount = 0;
        if (!readInt(index) || !readReal(red) || !readReal(green) || !readReal(blue)
            || !readReal(solidity) || !readInt(vertexCount) || !readInt(faceCount))
            return Result::Damaged;
        if (vertexCount < 1)
            return Result::NoModel;  // an empty mesh: the writer wrote no faces
        if (faceCount < 0 || !fits(vertexCount, faceCount))
            return Result::Damaged;
        // A record is read to its end before it is judged, so that the
        // records after a dropped one are still in step.
        bool drop = faceCount == 0;

        // The connectivity is built aside and moved into the mesh in one
        // go (see HalfedgeBuilder); a face the mesh cannot take is left out,
        // as add_face leaves it out.
        std::vector<Vec3> points(static_cast<std::size_t>(vertexCount));
        HalfedgeBuilder builder;
        builder.reserve(std::size_t(vertexCount), std::size_t(faceCount));
        for (int v = 0; v < vertexCount; ++v) {
            double x, y, z;
            if (!text) {
                // Sizes were checked above: no per-number checks needed.
                x = loadF64(pos);
                y = loadF64(pos + 8);
                z = loadF64(pos + 16);
                pos += 24;
            } else if (!readReal(x) || !readReal(y) || !readReal(z)) {
                return Result::Damaged;
            }
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                drop = true;  // no place, size or normal can be made of it
            points[std::size_t(v)] = Vec3(x, y, z);
            builder.addVertex(std::uint32_t(v));
        }

        for (int f = 0; f < faceCount; ++f) {
            if (f % kProgressInterval == 0) {
                reportProgress(record, f, faceCount);
                if (parser.abortRequested)
                    return Result::Aborted;
            }
            int c[3];
            if (!text) {
                c[0] = loadI32(pos);
                c[1] = loadI32(pos + 4);
                c[2] = loadI32(pos + 8);
                pos += 12;
            } else if (!readInt(c[0]) || !readInt(c[1]) || !readInt(c[2])) {
                return Result::Damaged;
            }
            for (int k : c)
                if (k < 0 || k >= vertexCount)
                    return Result::Damaged;
            // A corner used twice is no triangle and would corrupt the
            // mesh's connectivity.
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
                continue;
            if (!drop)
                builder.addTriangle(c[0], c[1], c[2]);
        }
        if (drop || builder.faceCount() == 0)
            return Result::Dropped;
        auto mesh = std::make_shared<OMesh>();
        builder.moveInto(*mesh, [&points](std::uint32_t v) { return points[v]; });
        std::vector<Vec3>().swap(points);

        model = new Model3D(parser.scene);
        model->recentre = true;
        // Keeps the world position: the box centre moves into the
        // translation. It also computes the normals and the box.
        model->setMesh(mesh, -1.0);
        if (solidity <= 1e-7) {
            model->setHole(true);
            solidity = 1.0;
        }
        model->setColor(Vec4(red, green, blue, solidity));
        model->setId(parser.takePickId ? parser.takePickId() : 0);
        model->setVisible(false);
        model->setSelected(true);
        model->computeBoundingBox();
        return Result::Model;
    }

    // Reads the group section after the last record. False when its marker
    // is missing or different, or the id table is cut short.
    bool readGroups(const QList<Model3D*>& records, QList<ModelGroupTree*>& nodes)
    {
        if (left() < 1)
            return false;
        QMap<int, Model3D*> idToModel;
        if (!text) {
            if (*pos != kIdTableMark)
                return false;
            ++pos;
            if (std::int64_t(left()) < 4 * std::int64_t(records.size()))
                return false;
            for (Model3D* model : records) {
                const int id = loadI32(pos);
                pos += 4;
                if (model)
                    idToModel.insert(id, model);
            }
        } else {
            if (*pos != kTextGroupMark)
                return false;
            ++pos;
            for (int i = 0; i < made.size(); ++i)
                idToModel.insert(i, made.at(i));
        }

        // New node ids are base + 1 + the id in the file. Group ids are
        // never negative; a code with a negative id, or one too large to be
        // shifted, is no code this program wrote.
        const int base = baseId(nodes);
        const int largestId = kLargestGroupId - 1 - base;
        QList<char> letters;
        QList<int> ints;
        while (left() >= std::size_t(kGroupRecordSize)) {
            const char position = char(pos[0]);
            const char kind = char(pos[1]);
            const int value = loadI32(pos + 2);
            pos += kGroupRecordSize;
            qCDebug(lcModel) << "group record" << QByteArray(1, position) + QByteArray(1, kind);
            // Every record carries its own int; a record of an unknown kind
            // is dropped whole so that the ints after it stay in step.
            if (kind != 'G' && kind != 'M')
                continue;
            if (kind == 'G' && (value < 0 || value > largestId))
                return false;
            letters.append(position);
            letters.append(kind);
            ints.append(value);
        }

        const int firstNew = nodes.size();
        ModelGroupTree::decode(nodes, letters, ints, idToModel);
        // A damaged code can place one model in two nodes; it belongs to the
        // last one only.
        for (int k = firstNew; k < nodes.size(); ++k) {
            QList<Model3D*>& members = nodes[k]->memberModels;
            for (int j = members.size() - 1; j >= 0; --j)
                if (members.at(j)->getGroup() != nodes[k])
                    members.removeAt(j);
        }
        return true;
    }

    bool run(QList<Model3D*>& out, QList<ModelGroupTree*>& nodes)
    {
        parser.problem = ReadProblem::Damaged;
        if (pos == end) {
            parser.problem = ReadProblem::Empty;
            return false;
        }
        if (!text) {
            if (left() < std::size_t(kHeaderSize))
                return false;
            pos += kHeaderSize;
        }
        int count = 0;
        if (!readInt(count) || count < 0)
            return false;
        if (count == 0) {
            parser.problem = ReadProblem::NoFaces;
            return false;
        }
        parser.problem = ReadProblem::None;

        emit parser.signalTransmitImportSum(100);
        parser.abortRequested = false;
        step = 100.0 / count;

        QList<Model3D*> records;  // per complete record: its model or null
        bool damaged = false;
        bool dropped = false;
        for (int i = 0; i < count; ++i) {
            Model3D* model = nullptr;
            const Result result = readRecord(i, model);
            if (result == Result::Aborted) {
                parser.problem = ReadProblem::None;
                qDeleteAll(made);
                parser.abortRequested = false;
                return false;
            }
            if (result == Result::Damaged) {
                damaged = true;
                break;
            }
            if (result == Result::Dropped)
                dropped = true;
            records.append(model);
            if (model)
                made.append(model);
        }
        if ((damaged || dropped) && made.isEmpty()) {
            parser.problem = dropped && !damaged ? ReadProblem::NoFaces : ReadProblem::Damaged;
            return false;
        }
        if (damaged || dropped)
            parser.problem = ReadProblem::PartlyRead;

        // A file without a usable group section loads as one group of all
        // its models.
        const int base = baseId(nodes);
        if ((damaged || !readGroups(records, nodes)) && !made.isEmpty()) {
            auto* node = new ModelGroupTree(nullptr, base + 1);
            for (Model3D* model : made)
                node->addModel(model);
            nodes.append(node);
        }

        out.append(made);
        emit parser.signalTransmitImportRate(100);
        return true;
    }

    ParserTvm& parser;
    const unsigned char* pos;
    const unsigned char* end;
    const bool text;
    double step = 0.0;
    QList<Model3D*> made;  // the models of this read, in record order
};

ParserTvm::ParserTvm(QObject* scene) : Parser(scene) {}

ParserTvm::~ParserTvm()
{
    qDeleteAll(ownGroups);
}

bool ParserTvm::canRead(const QString& path) const
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("tvm");
}

bool ParserTvm::read(const QString& path, QList<Model3D*>& out)
{
    return read(path, out, groups ? *groups : ownGroups);
}

bool ParserTvm::read(const QString& path, QList<Model3D*>& out, QList<ModelGroupTree*>& nodes)
{
    problem = ReadProblem::None;
    try {
        // A project costs memory as its meshes do: the mesh files' budget.
        const FileBytes file(path, MeshFileReader::byteBudget());
        if (!file.isOpen()) {
            std::cout << " file read failed..." << std::endl;
            problem = file.problem();
            return false;
        }
        return readData(file.chars(), file.size(), out, nodes);
    } catch (const std::bad_alloc&) {
        problem = ReadProblem::TooLarge;
        return false;
    }
}

bool ParserTvm::readData(const char* data, std::size_t size, QList<Model3D*>& out,
                         QList<ModelGroupTree*>& nodes)
{
    problem = ReadProblem::Empty;
    if (!data || size == 0)
        return false;
    Reader reader(*this, data, size);
    return reader.run(out, nodes);
}

bool ParserTvm::write(const QString& path, const QList<Model3D*>& models)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::cout << "file open failed..." << std::endl;
        qCDebug(lcModel) << "project not written:" << path << file.errorString();
        return false;
    }
    ChunkWriter w(file);

    char header[kHeaderSize];
    std::memset(header, '-', sizeof header);
    std::memcpy(header, kHeaderText, sizeof kHeaderText - 1);
    w.bytes(header, sizeof header);
    w.i32(models.size());

    for (int i = 0; i < models.size(); ++i) {
        Model3D* model = models.at(i);
        const Vec4 color = model->getColor();
        w.i32(i);
        w.f64(color.raw(0));
        w.f64(color.raw(1));
        w.f64(color.raw(2));
        w.f64(model->isHole() ? 0.0 : 1.0);

        // World positions straight from the live transform; the model
        // itself is left as it is (a save during a drag must not bake).
        const std::shared_ptr<OMesh> mesh = model->getMesh();
        const int vertexCount = mesh ? int(mesh->n_vertices()) : 0;
        const int faceCount = mesh && vertexCount > 0 ? int(mesh->n_faces()) : 0;
        w.i32(vertexCount);
        w.i32(faceCount);
        for (int v = 0; v < vertexCount; ++v) {
            const Vec3 p = model->worldVertex(v);
            w.f64(p.raw(0));
            w.f64(p.raw(1));
            w.f64(p.raw(2));
        }
        for (int f = 0; f < faceCount; ++f) {
            const Vec<3, int> c = mesh->faceVertexIndices(f);
            w.i32(c.raw(0));
            w.i32(c.raw(1));
            w.i32(c.raw(2));
        }
    }

    w.byte(kIdTableMark);
    for (const Model3D* model : models)
        w.i32(model->getId());

    // Each distinct root group once, in the order the models reach it. A
    // root is written whole, so it may name models that are not saved; the
    // reader skips those.
    QList<ModelGroupTree*> roots;
    for (const Model3D* model : models) {
        ModelGroupTree* root = model->rootGroup();
        if (root && !roots.contains(root))
            roots.append(root);
    }
    QList<char> letters;
    QList<int> ints;
    for (const ModelGroupTree* root : roots)
        root->encode(letters, ints);
    for (int j = 0; j < ints.size() && 2 * j + 1 < letters.size(); ++j) {
        w.byte(letters.at(2 * j));
        w.byte(letters.at(2 * j + 1));
        w.i32(ints.at(j));
    }

    // The earlier project stays unless every byte of this one is written.
    if (!w.flush()) {
        qCDebug(lcModel) << "project not written:" << path << file.errorString();
        return false;  // the unfinished file goes with the QSaveFile
    }
    QString error;
    if (!WholeFile::commit(file, &error)) {
        qCDebug(lcModel) << "project not written:" << path << error;
        return false;
    }
    return true;
}

}  // namespace ZEL
