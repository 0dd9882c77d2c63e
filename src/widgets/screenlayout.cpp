/*
 * Keeps windows and grid headers as the user left them, in a `FormSettings` store. The screen
 * functions go through `screenWindow`, so they serve top-level windows and MDI children alike;
 * both kinds save under one key in different formats, and `isWindow` decides which is written or
 * read. For grids, `m_state` links the steps: `restore` loads it, a coming model reset captures it
 * anew, `apply` puts it on the header, and `save` stores the current layout.
 */
#include "widgets/screenlayout.h"

#include "store/formsettings.h"

#include <QDataStream>
#include <QHeaderView>
#include <QIODevice>
#include <QMdiSubWindow>
#include <QTableView>

namespace fv::widgets {

namespace {
const QString kGeometry = QStringLiteral("Geometry");
constexpr quint32 kChildMagic = 0x46564348; // distinguishes a child's rectangle from Qt's geometry state
} // namespace

void saveWindowLayout(const QWidget &window, store::FormSettings &settings)
{
    if (window.isWindow()) {
        settings.setState(kGeometry, window.saveGeometry());
        return;
    }
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    // A maximised or minimised child's `geometry` is not the place it returns to, so the normal
    // rectangle is taken, or the current one if that is invalid.
    const QRect normal = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    // `restoreWindowLayout` reads these three in the same order and types.
    out << kChildMagic << (normal.isValid() ? normal : window.geometry()) << qint32(window.windowState().toInt());
    settings.setState(kGeometry, state);
}

bool restoreWindowLayout(QWidget &window, const store::FormSettings &settings)
{
    const QByteArray state = settings.state(kGeometry);
    if (state.isEmpty())
        return false;
    if (window.isWindow())
        return window.restoreGeometry(state);
    QDataStream in(state);
    quint32 magic = 0;
    QRect rect;
    qint32 windowState = 0;
    in >> magic >> rect >> windowState;
    // Checked before anything is applied; a state saved while the window was top-level lacks the
    // magic and is turned down here.
    if (in.status() != QDataStream::Ok || magic != kChildMagic || !rect.isValid())
        return false;
    // The rectangle goes first, so a window maximised by the next step has it to return to.
    window.setGeometry(rect);
    window.setWindowState(Qt::WindowStates::fromInt(windowState));
    return true;
}

QWidget &screenWindow(QWidget &screen)
{
    // An MDI child's frame exists only once it is shown.
    auto *frame = qobject_cast<QMdiSubWindow *>(screen.parentWidget());
    return frame ? static_cast<QWidget &>(*frame) : screen;
}

void closeScreen(QWidget &screen)
{
    screenWindow(screen).close();
}

void restoreScreenLayout(QWidget &screen, const store::FormSettings &settings, QSize firstSize)
{
    QWidget &window = screenWindow(screen);
    // In a workspace the user keeps maximised a new child opens maximised like
    // the others; its own frame is where it goes when the user restores it.
    const bool keepMaximised = !window.isWindow() && window.isMaximized();
    // Taken off before the rectangle is set, so that it becomes the frame's normal one.
    if (keepMaximised)
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
    // The difference between window and screen is the frame's border: a 420x330 frame around a
    // 400x300 screen, with a first size of 800x600, becomes 820x630.
    if (!restoreWindowLayout(window, settings) && &window != &screen)
        window.resize(window.size() - screen.size() + firstSize); // the screen's own size inside the frame
    // The saved state may have minimised the child, so that flag is cleared along with maximising.
    if (keepMaximised)
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void saveScreenLayout(QWidget &screen, store::FormSettings &settings)
{
    QWidget &window = screenWindow(screen);
    // The window really changes on screen here, so this suits only a screen that is closing.
    if (window.isMinimized() || window.isMaximized())
        window.showNormal();
    saveWindowLayout(window, settings);
}

void arrangeSections(QHeaderView &header, const QList<int> &logicalOrder)
{
    int visual = 0;
    for (int logical : logicalOrder) {
        if (logical < 0 || logical >= header.count())
            continue;
        // `moveSection` takes visual positions, and earlier moves shift them, so each is looked up
        // afresh. For {2, 0} over columns 0, 1, 2 the result is 2, 0, 1; an index out of range
        // uses up no position.
        header.moveSection(header.visualIndex(logical), visual++);
    }
}

GridLayoutKeeper::GridLayoutKeeper(QTableView *grid, QString name, Arrange arrangeDefault)
    : QObject(grid), m_grid(grid), m_name(std::move(name)), m_arrangeDefault(std::move(arrangeDefault))
{
    // The grid needs its model before the keeper is made, and the keeper follows that model only.
    QAbstractItemModel *model = grid->model();
    Q_ASSERT(model);
    // The last moment the old columns still exist, so the user's changes are captured here. An
    // empty header leaves `m_state` alone, and the remembered layout goes on waiting.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_grid->horizontalHeader()->count() > 0)
            m_state = m_grid->horizontalHeader()->saveState();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &GridLayoutKeeper::apply);
}

void GridLayoutKeeper::restore(const store::FormSettings &settings)
{
    const int rowHeight = settings.number(m_name + QStringLiteral("/RowHeight"), 0);
    if (rowHeight > 0)
        m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_state = settings.state(m_name + QStringLiteral("/Header"));
    // Without columns yet, the next `modelReset` applies the state instead.
    if (m_grid->horizontalHeader()->count() > 0)
        apply();
}

void GridLayoutKeeper::save(store::FormSettings &settings) const
{
    settings.setNumber(m_name + QStringLiteral("/RowHeight"), m_grid->verticalHeader()->defaultSectionSize());
    // A grid that never showed a result keeps what an earlier run remembered.
    QHeaderView *header = m_grid->horizontalHeader();
    const QByteArray state = header->count() > 0 ? header->saveState() : m_state;
    if (!state.isEmpty())
        settings.setState(m_name + QStringLiteral("/Header"), state);
}

void GridLayoutKeeper::apply()
{
    QHeaderView *header = m_grid->horizontalHeader();
    if (header->count() == 0)
        return;
    // `restoreState` returns false for bytes it cannot use, which then counts as having no layout.
    if (m_state.isEmpty() || !header->restoreState(m_state)) {
        if (m_arrangeDefault)
            m_arrangeDefault(*header);
    }
    Q_EMIT applied();
}

} // namespace fv::widgets
