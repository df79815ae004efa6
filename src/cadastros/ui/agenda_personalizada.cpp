#include "cadastros/ui/agenda_personalizada.h"

#include "cadastros/erro.h"
#include "cadastros/ui/planner.h"
#include "core/dialogos.h"
#include "core/modulo.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace cadastros {

namespace {

QPushButton* botao(const QString& texto) {
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tfrmagenda::Tfrmagenda(int idUsuario, QWidget* pai) : QDialog(pai), idUsuario_(idUsuario) {
    setObjectName(QStringLiteral("Tfrmagenda"));
    setWindowTitle(QStringLiteral("Agendamentos"));
    navegador = new QCalendarWidget;
    navegador->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    navegador->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    navegador->setFixedWidth(260);
    QTextCharFormat fimDeSemana;
    fimDeSemana.setForeground(Qt::red);
    navegador->setWeekdayTextFormat(Qt::Saturday, fimDeSemana);
    navegador->setWeekdayTextFormat(Qt::Sunday, fimDeSemana);
    dia = new PlannerAgenda;
    dia->titulo->setText(QStringLiteral("<b>Agendamentos</b>"));
    linhaTempo = new QTableWidget(0, 6);
    linhaTempo->setHorizontalHeaderLabels({QStringLiteral("Início"), QStringLiteral("Fim"), QStringLiteral("Funcionário"),
                                           QStringLiteral("Assunto"), QStringLiteral("Local"),
                                           QStringLiteral("Mensagem")});
    linhaTempo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    linhaTempo->setSelectionBehavior(QAbstractItemView::SelectRows);
    linhaTempo->horizontalHeader()->setStretchLastSection(true);
    linhaTempo->verticalHeader()->hide();
    vistas = new QStackedWidget;
    vistas->addWidget(dia);
    vistas->addWidget(linhaTempo);

    bDia = botao(QStringLiteral("F11 | Dia"));
    bTimeLine = botao(QStringLiteral("F10 | TimeLine"));
    bMinha = botao(QStringLiteral("F9 | Minha Ag."));
    bTodos = botao(QStringLiteral("F8 | Todos"));
    bAgendar = botao(QStringLiteral("F2 | Agendar"));
    bSair = botao(QStringLiteral("Esc | Sair"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {bDia, bTimeLine, bMinha, bTodos})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(bAgendar);
    botoes->addWidget(bSair);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(navegador, 0, Qt::AlignTop);
    corpo->addWidget(vistas, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(corpo, 1);
    l->addLayout(botoes);
    resize(1200, 660);
    setWindowState(Qt::WindowMaximized);

    connect(bDia, &QPushButton::clicked, this, [this] {
        navegador->setSelectedDate(QDate::currentDate());
        mostrarDia();
    });
    connect(bTimeLine, &QPushButton::clicked, this, &Tfrmagenda::mostrarLinhaTempo);
    connect(bMinha, &QPushButton::clicked, this, &Tfrmagenda::minhaAgenda);
    connect(bTodos, &QPushButton::clicked, this, &Tfrmagenda::todos);
    connect(bAgendar, &QPushButton::clicked, this, &Tfrmagenda::agendar);
    connect(bSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(navegador, &QCalendarWidget::selectionChanged, this, &Tfrmagenda::atualizar);

    try {
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select CODIGO, NOME from C000008 order by nome"));
        while (q.proxima())
            todos_ << Recurso{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    recursos_ = todos_;
    mostrarDia();
}

void Tfrmagenda::atualizar() {
    if (vistas->currentWidget() == linhaTempo)
        mostrarLinhaTempo();
    else
        mostrarDia();
}

void Tfrmagenda::mostrarDia() {
    vistas->setCurrentWidget(dia);
    dia->limparDia();
    QStringList cabecalho{QString()};
    for (const Recurso& r : recursos_)
        cabecalho << r.nome;
    dia->definirCabecalho(cabecalho);
    const QDate d = navegador->selectedDate();
    QStringList codigos;
    for (const Recurso& r : recursos_)
        codigos << r.codigo;
    int primeira = 16;
    try {
        for (const EventoAgenda& e : eventosAgenda(core::frmmodulo().Conexao, QDateTime(d, QTime(0, 0)),
                                                   QDateTime(d.addDays(1), QTime(0, 0)), codigos)) {
            for (const QString& c : e.recursos) {
                const int coluna = int(codigos.indexOf(c));
                if (coluna < 0)
                    continue;
                ItemPlanner it;
                it.coluna = coluna;
                it.inicio = e.START_AGE.time().hour() * 2 + e.START_AGE.time().minute() / 30;
                const QTime fim = e.FINISH.date() > d ? QTime(23, 59) : e.FINISH.time();
                it.fim = std::max(it.inicio, (fim.hour() * 2 + fim.minute() / 30) - (fim.minute() % 30 == 0 ? 1 : 0));
                it.texto = e.CAPTION;
                it.fundo = QColor(0xd6, 0xe6, 0xf5);
                it.tamanho = 12;
                dia->adicionarItem(it);
                primeira = std::min(primeira, it.inicio);
            }
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    dia->rolarPara(primeira);
}

void Tfrmagenda::mostrarLinhaTempo() {
    vistas->setCurrentWidget(linhaTempo);
    linhaTempo->setRowCount(0);
    const QDate d = navegador->selectedDate();
    QStringList codigos;
    QHash<QString, QString> nomes;
    for (const Recurso& r : recursos_) {
        codigos << r.codigo;
        nomes.insert(r.codigo, r.nome);
    }
    try {
        for (const EventoAgenda& e : eventosAgenda(core::frmmodulo().Conexao, QDateTime(d, QTime(0, 0)),
                                                   QDateTime(d.addDays(7), QTime(0, 0)), codigos)) {
            QStringList quem;
            for (const QString& c : e.recursos)
                if (nomes.contains(c))
                    quem << nomes.value(c);
            const int linha = linhaTempo->rowCount();
            linhaTempo->insertRow(linha);
            const QStringList valores{e.START_AGE.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      e.FINISH.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      quem.join(QStringLiteral(", ")), e.CAPTION, e.LOCATION,
                                      QString(e.MESSAGEM).replace(QLatin1Char('\n'), QLatin1Char(' '))};
            for (int c = 0; c < valores.size(); ++c)
                linhaTempo->setItem(linha, c, new QTableWidgetItem(valores[c]));
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    linhaTempo->resizeColumnsToContents();
}

void Tfrmagenda::minhaAgenda() {
    const QString meu = recursoDoUsuario(idUsuario_);
    recursos_.clear();
    for (const Recurso& r : todos_)
        if (r.codigo == meu)
            recursos_ << r;
    atualizar();
}

void Tfrmagenda::todos() {
    recursos_ = todos_;
    atualizar();
}

void Tfrmagenda::agendar() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Agendar"));
    auto* assunto = new QLineEdit;
    assunto->setMaxLength(255);
    auto* local = new QLineEdit;
    local->setMaxLength(255);
    const QDateTime inicioPadrao(navegador->selectedDate(), QTime(QTime::currentTime().hour(), 0));
    auto* inicio = new QDateTimeEdit(inicioPadrao);
    auto* fim = new QDateTimeEdit(inicioPadrao.addSecs(30 * 60));
    inicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    fim->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    auto* funcionario = new QComboBox;
    for (const Recurso& r : recursos_)
        funcionario->addItem(r.nome, r.codigo);
    auto* mensagem = new QPlainTextEdit;
    mensagem->setTabChangesFocus(true);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* form = new QFormLayout(&d);
    form->addRow(QStringLiteral("Assunto:"), assunto);
    form->addRow(QStringLiteral("Local:"), local);
    form->addRow(QStringLiteral("Início:"), inicio);
    form->addRow(QStringLiteral("Fim:"), fim);
    form->addRow(QStringLiteral("Funcionário:"), funcionario);
    form->addRow(QStringLiteral("Mensagem:"), mensagem);
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    connect(botoes, &QDialogButtonBox::accepted, &d, [&] {
        EventoAgenda e;
        e.CAPTION = assunto->text();
        e.LOCATION = local->text();
        e.START_AGE = inicio->dateTime();
        e.FINISH = fim->dateTime();
        e.MESSAGEM = mensagem->toPlainText();
        if (funcionario->currentIndex() >= 0)
            e.recursos << funcionario->currentData().toString();
        try {
            novoEventoAgenda(core::frmmodulo().Conexao, e);
        } catch (const ErroCadastro& erro) {
            core::dialogos().erro(erro.titulo(), erro.texto());
            return;
        } catch (const db::Erro& erro) {
            core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
            return;
        }
        d.accept();
    });
    if (d.exec() == QDialog::Accepted)
        atualizar();
}

void Tfrmagenda::done(int r) {
    // what the user changed here becomes permanent when the scheduler closes
    try {
        core::frmmodulo().Conexao.confirmar();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    QDialog::done(r);
}

void Tfrmagenda::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F11: bDia->click(); return;
    case Qt::Key_F10: mostrarLinhaTempo(); return;
    case Qt::Key_F9: minhaAgenda(); return;
    case Qt::Key_F8: todos(); return;
    case Qt::Key_F2: agendar(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace cadastros
