// The main window's side of bench/joblist-scale.
//
//   bench_joblist_scale FILE_FOLDER COUNT...
//
// Creates the program's windows offscreen (the caller gives the process a home
// folder of its own) and, for each COUNT, takes the first COUNT files of
// FILE_FOLDER in name order and:
//   bare    fills a bare table model, shown by a QTreeView of the Job list's
//           size, with the same rows (path, size text, status, one icon), one
//           insertion, no duplicate rule: the floor for a model under this view;
//   add     adds them to the real main window as the command line does
//           (AddPaths);
//   remove  selects every other row and presses Remove;
//   clear   presses Clear.
// Each step is timed until the window has drawn its result; each is taken
// BENCH_ROUNDS times (default 3; ten times as often for 1,000 files) and the
// best kept. Prints one line per COUNT,
// "<count> <bare s> <add s> <remove s> <clear s>", and, after the largest
// COUNT's add, "rss <kilobytes>" (the resident memory with its rows listed).

#include "app/application.h"
#include "app/mainwindow.h"
#include "common/texts.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelection>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Lets the views lay out and draw what changed.
void settle()
{
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

double seconds(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    settle();
    return double(clock.nsecsElapsed()) / 1e9;
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The least a table model can be: each row's three texts, one icon for all.
class BareModel : public QAbstractTableModel
{
public:
    struct Row
    {
        QString path;
        QString size;
        QString status;
    };

    explicit BareModel(const QIcon &icon)
        : m_icon(icon)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row &row = m_rows.at(index.row());
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? row.path : index.column() == 1 ? row.size : row.status;
        if (role == Qt::DecorationRole && index.column() == 0)
            return m_icon;
        return {};
    }

    void append(const QList<Row> &rows)
    {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
        m_rows.append(rows);
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

private:
    QIcon m_icon;
    QList<Row> m_rows;
};

void fillBare(BareModel &model, const QStringList &paths)
{
    const QString ready = QStringLiteral("Ready...");
    QList<BareModel::Row> rows;
    rows.reserve(paths.size());
    for (const QString &path : paths)
        rows.append({path, FormatFileSize(QFileInfo(path).size()), ready});
    model.append(rows);
}

int rowCount(const QTreeView *list)
{
    return list->model()->rowCount();
}

void selectEveryOtherRow(QTreeView *list)
{
    QItemSelection every;
    QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); row += 2)
        every.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    list->selectionModel()->select(every, QItemSelectionModel::Select);
}

// The main window measured, with the windows it owns.
std::unique_ptr<MainWindow> Form1;

QAbstractButton *button(const char *name)
{
    return Form1->findChild<QAbstractButton *>(QLatin1String(name));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE_FOLDER COUNT...\n", argv[0]);
        return 2;
    }
    Application app(argc, argv);
    const QDir folder(QFile::decodeName(argv[1]));
    QStringList files;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.absoluteFilePath(name);
    const int rounds =
        qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qMax(1, qEnvironmentVariableIntValue("BENCH_ROUNDS")) : 3;

    Form1 = CreateWindows();
    Form1->show();
    QTreeView *list = Form1->jobList();
    BareModel bareModel(QFileIconProvider().icon(QAbstractFileIconProvider::File));
    QTreeView bare;
    bare.setModel(&bareModel);
    bare.setRootIsDecorated(false);
    bare.setUniformRowHeights(true);
    bare.resize(list->size());
    bare.show();
    // The first use of the MIME database, of the icon theme and of each file's
    // folder entry costs what no later one does.
    for (const QString &file : std::as_const(files))
        QFileInfo(file).size();
    Form1->addPaths(files.mid(0, 10));
    button("btnClearAll")->click();
    settle();

    for (int i = 2; i < argc; ++i) {
        const int count = QByteArray(argv[i]).toInt();
        if (count <= 0 || count > files.size()) {
            std::fprintf(stderr, "%s holds %lld files, not %s\n", argv[1], qlonglong(files.size()), argv[i]);
            return 2;
        }
        const QStringList paths = files.mid(0, count);
        double best[4] = {1e9, 1e9, 1e9, 1e9};
        long rss = 0;
        const auto measureBare = [&] {
            best[0] = std::min(best[0], seconds([&] { fillBare(bareModel, paths); }));
            bareModel.clear();
            settle();
        };
        // Smaller counts take a few milliseconds, where a busy machine's noise
        // weighs most: they get more rounds.
        const int countRounds = rounds * qMax(1, 10000 / count);
        for (int round = 0; round < countRounds; ++round) {
            // Whichever goes first may find the heap in another state: they take turns.
            if (round % 2 == 0)
                measureBare();
            best[1] = std::min(best[1], seconds([&] { Form1->addPaths(paths); }));
            if (rowCount(list) != count) {
                std::fprintf(stderr, "the Job list holds %d rows, not %d\n", rowCount(list), count);
                return 1;
            }
            rss = std::max(rss, residentKilobytes());
            selectEveryOtherRow(list);
            best[2] = std::min(best[2], seconds([] { button("btnRemove")->click(); }));
            if (rowCount(list) != count / 2) {
                std::fprintf(stderr, "Remove left %d rows, not %d\n", rowCount(list), count / 2);
                return 1;
            }
            best[3] = std::min(best[3], seconds([] { button("btnClearAll")->click(); }));
            if (round % 2 == 1)
                measureBare();
        }
        std::printf("%d %.4f %.4f %.4f %.4f\n", count, best[0], best[1], best[2], best[3]);
        if (i == argc - 1)
            std::printf("rss %ld\n", rss);
        std::fflush(stdout);
    }
    Form1.reset();
    return 0;
}
