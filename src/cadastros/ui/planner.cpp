/*
 * Draws a planner whose rows are the days of a month or the half hours of a day, with coloured
 * items laid over its columns. PlannerAgenda holds labels, headers, items and selection; the inner
 * Grade reads them when it paints or is clicked and keeps no copy. limparMes() and limparDia()
 * drop columns and items, so call one of them before filling a view.
 */
#include "cadastros/ui/planner.h"

#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

namespace cadastros {

namespace {
constexpr int kAlturaCabecalho = 24;
constexpr int kAlturaLinha = 24;
constexpr int kLarguraRotulo = 70;
constexpr int kLarguraMinimaColuna = 140;
}  // namespace

// Begins on Sunday to suit limparMes(): Qt numbers Sunday 7, and 7 % 7 is 0.
const QStringList& diasPlanner() {
    static const QStringList d{QStringLiteral("Dom"), QStringLiteral("Seg"), QStringLiteral("Ter"), QStringLiteral("Qua"),
                               QStringLiteral("Qui"), QStringLiteral("Sex"), QStringLiteral("Sab")};
    return d;
}

class PlannerAgenda::Grade : public QWidget {
public:
    // p_ is kept apart from the parent, because the scroll area becomes the parent once it takes
    // this widget.
    explicit Grade(PlannerAgenda* p) : QWidget(p), p_(p) { setMouseTracking(false); }

    // The first header entry is the corner above the row labels, not a column. The minimum of 1
    // keeps larguraColuna() from dividing by zero.
    int colunas() const { return std::max(1, int(p_->cabecalho_.size()) - 1); }
    int larguraColuna() const {
        // With 4 columns, a width of 1070 gives 1000 / 4 = 250 each; a width of 470 would give
        // 100, so 140 is used.
        return std::max(kLarguraMinimaColuna, (width() - kLarguraRotulo) / colunas());
    }
    void ajustar() {
        setMinimumSize(kLarguraRotulo + colunas() * kLarguraMinimaColuna,
                       kAlturaCabecalho + p_->linhas() * kAlturaLinha);
        update();
    }
    // Overlapping items of one column share its width side by side.
    QList<QRect> retangulos() const {
        // One rectangle per item in the order of itens_; paintEvent() and itemEm() use the same
        // index for both.
        QList<QRect> r;
        const int lc = larguraColuna();
        for (int i = 0; i < p_->itens_.size(); ++i) {
            const ItemPlanner& it = p_->itens_[i];
            int faixa = 0, faixas = 1;
            for (int j = 0; j < p_->itens_.size(); ++j) {
                const ItemPlanner& o = p_->itens_[j];
                // fim is inclusive: items at rows 1-3 and 3-5 overlap, while 1-3 and 4-5 do not.
                if (j == i || o.coluna != it.coluna || o.fim < it.inicio || o.inicio > it.fim)
                    continue;
                ++faixas;
                if (j < i)
                    ++faixa;
            }
            // faixa counts the overlapping items added earlier, so they stand left to right in
            // that order. With lc = 144 and two items, each gets 140 / 2 = 70: the second starts
            // 70 further right, and both are 69 wide.
            const int x = kLarguraRotulo + it.coluna * lc + 2 + faixa * (lc - 4) / faixas;
            const int y = kAlturaCabecalho + it.inicio * kAlturaLinha + 1;
            r << QRect(x, y, (lc - 4) / faixas - 1, (it.fim - it.inicio + 1) * kAlturaLinha - 2);
        }
        return r;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.fillRect(rect(), Qt::white);
        const int lc = larguraColuna();
        const QColor linha(210, 210, 210);
        g.setPen(linha);
        for (int i = 0; i < p_->linhas(); ++i) {
            const int y = kAlturaCabecalho + i * kAlturaLinha;
            g.fillRect(0, y, kLarguraRotulo, kAlturaLinha, QColor(240, 240, 240));
            // Drawing the previous row's label left the pen black, so the line colour is set
            // again.
            g.setPen(linha);
            g.drawLine(0, y, width(), y);
            g.setPen(Qt::black);
            g.drawText(QRect(4, y, kLarguraRotulo - 8, kAlturaLinha), Qt::AlignVCenter | Qt::AlignRight,
                       p_->rotulos_[i]);
        }
        g.fillRect(0, 0, width(), kAlturaCabecalho, QColor(225, 225, 225));
        QFont negrito = font();
        negrito.setBold(true);
        g.setFont(negrito);
        for (int c = 0; c < colunas(); ++c) {
            const int x = kLarguraRotulo + c * lc;
            g.setPen(linha);
            g.drawLine(x, 0, x, height());
            g.setPen(Qt::black);
            // c + 1 skips the corner; value() gives empty text when no column has been added.
            g.drawText(QRect(x, 0, lc, kAlturaCabecalho), Qt::AlignCenter, p_->cabecalho_.value(c + 1));
        }
        // Items are painted last, so that they cover the grid lines.
        const QList<QRect> r = retangulos();
        for (int i = 0; i < r.size(); ++i) {
            const ItemPlanner& it = p_->itens_[i];
            g.fillRect(r[i], it.fundo);
            g.setPen(i == p_->selecionado_ ? QPen(Qt::black, 2) : QPen(it.fundo.darker(130)));
            g.drawRect(r[i]);
            QFont f = font();
            f.setPixelSize(it.tamanho);
            g.setFont(f);
            g.setPen(it.cor);
            g.drawText(r[i].adjusted(3, 1, -3, -1),
                       (it.centrado ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextWordWrap, it.texto);
        }
    }
    int itemEm(const QPoint& pos) const {
        const QList<QRect> r = retangulos();
        // Searched backwards, so that where rectangles meet the item painted last, on top, wins.
        for (int i = int(r.size()) - 1; i >= 0; --i)
            if (r[i].contains(pos))
                return i;
        return -1;
    }
    // A press on empty space passes -1, which clears the selection.
    void mousePressEvent(QMouseEvent* e) override { p_->selecionar(itemEm(e->position().toPoint())); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const int i = itemEm(e->position().toPoint());
        p_->selecionar(i);
        if (i >= 0)
            emit p_->itemAberto(i);
    }

private:
    PlannerAgenda* p_;
};

PlannerAgenda::PlannerAgenda(QWidget* pai) : QWidget(pai) {
    titulo = new QLabel(QStringLiteral("<b>Varlento Agenda</b>"));
    titulo->setTextFormat(Qt::RichText);
    titulo->setAlignment(Qt::AlignCenter);
    grade_ = new Grade(this);
    area_ = new QScrollArea;
    area_->setWidget(grade_);
    // The grid grows with the viewport but not below the minimum from ajustar(); past that, scroll
    // bars appear.
    area_->setWidgetResizable(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(titulo);
    l->addWidget(area_, 1);
    // Must follow the creation of grade_, which limparMes() resizes.
    limparMes(QDate::currentDate());
}

// Only the year and month of the date count. An invalid date has 0 days and leaves no rows.
void PlannerAgenda::limparMes(const QDate& mes) {
    modo_ = Modo::Mes;
    itens_.clear();
    selecionado_ = -1;
    // The single empty entry is the corner, so the next adicionarColuna() returns 0.
    cabecalho_ = {QString()};
    rotulos_.clear();
    for (int d = 1; d <= mes.daysInMonth(); ++d)
        rotulos_ << diasPlanner()[QDate(mes.year(), mes.month(), d).dayOfWeek() % 7] + QLatin1Char(' ') +
                        QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    grade_->ajustar();
}

void PlannerAgenda::limparDia() {
    modo_ = Modo::Dia;
    itens_.clear();
    selecionado_ = -1;
    cabecalho_ = {QString()};
    rotulos_.clear();
    // Half-hour rows: i = 19 gives hour 9 and minute 30, "09:30".
    for (int i = 0; i < 48; ++i)
        rotulos_ << QTime(i / 2, (i % 2) * 30).toString(QStringLiteral("HH:mm"));
    grade_->ajustar();
}

// Replaces the whole header, so legendas must begin with the corner's text; the first column is
// entry 1.
void PlannerAgenda::definirCabecalho(const QStringList& legendas) {
    cabecalho_ = legendas;
    grade_->ajustar();
}

int PlannerAgenda::adicionarColuna(const QString& legenda) {
    cabecalho_ << legenda;
    grade_->ajustar();
    // Column index without the corner: after the first addition the size is 2 and the result 0, as
    // ItemPlanner::coluna expects.
    return int(cabecalho_.size()) - 2;
}

void PlannerAgenda::adicionarItem(const ItemPlanner& item) {
    itens_ << item;
    grade_->update();
}

void PlannerAgenda::rolarPara(int linha) {
    // The header heights cancel out, leaving linha * 24: row 16 scrolls to 384 and shows one
    // header height below the top. Negative rows count as 0.
    area_->verticalScrollBar()->setValue(kAlturaCabecalho + std::max(0, linha) * kAlturaLinha - kAlturaCabecalho);
}

// -1 means no selection. The index is not checked against itens_; one out of range highlights
// nothing.
void PlannerAgenda::selecionar(int indice) {
    selecionado_ = indice;
    grade_->update();
}

}  // namespace cadastros
