#include "cadastros/ui/agenda_personalizada.h"

#include "cadastros/erro.h"
#include "cadastros/ui/planner.h"
#include "core/cadastro.h"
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
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// Inside a QDialog a push button is auto-default, so Enter typed in another field could press it;
// turning that off prevents this.
QPushButton* botao(const QString& texto) {
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    return b;
}

// Runs a change; a refusal or a database error is shown and gives false.
template <class F>
bool tentar(F&& f) {
    // Only these two error types are caught; others go on to the caller. The result steers the
    // callers: agendar keeps its dialog open on false, and editarRecorrencia gives up.
    try {
        f();
        return true;
    } catch (const ErroCadastro& e) {
        core::dialogos().erro(e.titulo(), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    return false;
}

// The recurrence fields of the new-event and the recurrence dialogs.
struct CamposRecorrencia {
    // The widgets start without a parent; addRow hands them to the form's dialog, which deletes
    // them. The struct only points at them.
    QComboBox* tipo = new QComboBox;
    QSpinBox* intervalo = new QSpinBox;
    QSpinBox* vezes = new QSpinBox;

    CamposRecorrencia(QFormLayout* form, const QHash<QString, QString>& t) {
        // The order of the keys must match RecorrenciaAgenda::Tipo, because valor() casts the
        // index straight to it: "Semanal" at index 2 becomes Tipo(2). A key without a text adds an
        // empty line but keeps the numbering right.
        for (const char* chave : {"Nenhuma", "Diaria", "Semanal", "Mensal", "Anual"})
            tipo->addItem(t.value(QLatin1String(chave)));
        intervalo->setRange(1, 999);
        vezes->setRange(0, 9999);
        form->addRow(t.value(QStringLiteral("Recorrencia")), tipo);
        form->addRow(t.value(QStringLiteral("Intervalo")), intervalo);
        form->addRow(t.value(QStringLiteral("Ocorrencias")), vezes);
    }
    RecorrenciaAgenda valor() const {
        RecorrenciaAgenda r;
        r.tipo = RecorrenciaAgenda::Tipo(tipo->currentIndex());
        r.intervalo = intervalo->value();
        r.ocorrencias = vezes->value();
        return r;
    }
    void definir(const RecorrenciaAgenda& r) {
        tipo->setCurrentIndex(int(r.tipo));
        // The spin boxes clamp to their ranges, so a stored interval of 0 would show as 1 and come
        // back from valor() as 1.
        intervalo->setValue(r.intervalo);
        vezes->setValue(r.ocorrencias);
    }
};

}  // namespace

NavegadorMeses::NavegadorMeses(QWidget* pai) : QWidget(pai) {
    auto* anterior = botao(QStringLiteral("<"));
    auto* seguinte = botao(QStringLiteral(">"));
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(anterior, 0, 0, Qt::AlignLeft);
    grade->addWidget(seguinte, 0, 1, Qt::AlignRight);
    QTextCharFormat fimDeSemana;
    fimDeSemana.setForeground(Qt::red);
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCalendarWidget;
        c->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setNavigationBarVisible(true);
        c->setFixedWidth(250);
        c->setWeekdayTextFormat(Qt::Saturday, fimDeSemana);
        c->setWeekdayTextFormat(Qt::Sunday, fimDeSemana);
        // the pages move together through the arrows above, never one by one
        for (const char* seta : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"})
            if (auto* w = c->findChild<QWidget*>(QLatin1String(seta)))
                w->hide();
        meses_[i] = c;
        // Row 0 holds the arrows, so the months fill rows 1 and 2: i = 3 gives row 1 + 3 / 2 = 2
        // and column 1.
        grade->addWidget(c, 1 + i / 2, i % 2);
        // Each calendar has its own selection; passing the click through setSelectedDate gives all
        // four the same date.
        connect(c, &QCalendarWidget::clicked, this, [this](const QDate& d) { setSelectedDate(d); });
        connect(c, &QCalendarWidget::currentPageChanged, this, [this, i](int ano, int mes) {
            // a page changed from the month or year menu takes the others along
            const QDate d(ano, mes, 1);
            // Calendar i must show primeiro_ plus i months. If calendar 2 is turned to June, the
            // first month becomes April; when the page already fits, nothing is moved.
            if (d != primeiro_.addMonths(i))
                mostrarMeses(d.addMonths(-i));
        });
    }
    connect(anterior, &QPushButton::clicked, this, [this] { mostrarMeses(primeiro_.addMonths(-1)); });
    connect(seguinte, &QPushButton::clicked, this, [this] { mostrarMeses(primeiro_.addMonths(1)); });
    // Set directly, since primeiro_ is not valid yet and nobody needs a signal here. It must come
    // before mostrarMeses, which copies data_ into the calendars.
    data_ = QDate::currentDate();
    mostrarMeses(data_);
}

void NavegadorMeses::mostrarMeses(const QDate& primeiro) {
    // Any day of the month is accepted; storing day 1 lets the other methods compare months as
    // plain dates.
    primeiro_ = QDate(primeiro.year(), primeiro.month(), 1);
    for (int i = 0; i < 4; ++i) {
        const QDate m = primeiro_.addMonths(i);
        // Without the blocker, setCurrentPage would emit currentPageChanged and call back into
        // this method while only some of the calendars have moved.
        const QSignalBlocker b(meses_[i]);
        // The date goes in before the page, because selecting a date can turn a calendar to that
        // date's month; setCurrentPage then puts the wanted month back.
        meses_[i]->setSelectedDate(data_);
        meses_[i]->setCurrentPage(m.year(), m.month());
    }
}

void NavegadorMeses::setSelectedDate(const QDate& d) {
    if (!d.isValid())
        return;
    const bool mudou = d != data_;
    data_ = d;
    const QDate mes(d.year(), d.month(), 1);
    // The months stay put while the date is among the four. With March first, a day in May moves
    // nothing, but one in July makes July the first month.
    mostrarMeses(mes < primeiro_ || mes > primeiro_.addMonths(3) ? mes : primeiro_);
    // Emitted only for a real change and after the months are in place, so a listener that reads
    // selectedDate() gets the new date. Clicking the selected day again reloads nothing.
    if (mudou)
        emit selectionChanged();
}

Tfrmagenda::Tfrmagenda(int idUsuario, QWidget* pai) : QDialog(pai), idUsuario_(idUsuario) {
    setObjectName(QStringLiteral("Tfrmagenda"));
    setWindowTitle(QStringLiteral("Agendamentos"));
    // Loaded before the widgets because the button labels use it. A missing key gives an empty
    // text, which leaves just the shortcut, as in "F11 | ".
    textos_ = textosAgenda(caminhoTextosAgenda());
    navegador = new NavegadorMeses;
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

    bDia = botao(QStringLiteral("F11 | ") + textos_.value(QStringLiteral("Dia")));
    bTimeLine = botao(QStringLiteral("F10 | ") + textos_.value(QStringLiteral("TimeLine")));
    bMinha = botao(QStringLiteral("F9 | Minha Ag."));
    bTodos = botao(QStringLiteral("F8 | Todos"));
    bAgendar = botao(QStringLiteral("F2 | ") + textos_.value(QStringLiteral("Agendar")));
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
        // When today is already selected no signal comes, so the day view is asked for explicitly;
        // this also leaves the timeline when that is on top.
        navegador->setSelectedDate(QDate::currentDate());
        mostrarDia();
    });
    connect(bTimeLine, &QPushButton::clicked, this, &Tfrmagenda::mostrarLinhaTempo);
    connect(bMinha, &QPushButton::clicked, this, &Tfrmagenda::minhaAgenda);
    connect(bTodos, &QPushButton::clicked, this, &Tfrmagenda::todos);
    connect(bAgendar, &QPushButton::clicked, this, &Tfrmagenda::agendar);
    connect(bSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(navegador, &NavegadorMeses::selectionChanged, this, &Tfrmagenda::atualizar);
    connect(dia, &PlannerAgenda::itemAberto, this, [this](int i) {
        // The planner reports an item by its index, and idsDia_ turns that into the event's ID. An
        // index outside the list is ignored.
        if (i >= 0 && i < idsDia_.size())
            editarRecorrencia(idsDia_[i]);
    });
    connect(linhaTempo, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        // The event's ID is kept in the first cell of the row, so a double click on any column
        // finds it there.
        if (const QTableWidgetItem* it = linhaTempo->item(linha, 0))
            editarRecorrencia(it->data(Qt::UserRole).toLongLong());
    });
    // reminders are looked at every half minute while the scheduler is open
    relogio_ = new QTimer(this);
    relogio_->setInterval(30 * 1000);
    connect(relogio_, &QTimer::timeout, this, &Tfrmagenda::verificarLembretes);
    relogio_->start();

    // The employees are read once, when the window is built. After a database error the window
    // still opens, with those read up to then.
    try {
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select CODIGO, NOME from C000008 order by nome"));
        while (q.proxima())
            todos_ << Recurso{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Must be filled before mostrarDia, which makes one column for each employee in it.
    recursos_ = todos_;
    mostrarDia();
    // Runs from the event loop after the constructor has returned, so reminders already due need
    // not wait for the timer's first tick.
    QTimer::singleShot(0, this, &Tfrmagenda::verificarLembretes);
}

QStringList Tfrmagenda::codigosRecursos() const {
    QStringList codigos;
    for (const Recurso& r : recursos_)
        codigos << r.codigo;
    return codigos;
}

void Tfrmagenda::atualizar() {
    if (vistas->currentWidget() == linhaTempo)
        mostrarLinhaTempo();
    else
        mostrarDia();
}

void Tfrmagenda::mostrarDia() {
    vistas->setCurrentWidget(dia);
    // The items and idsDia_ are emptied together, since a position in one stands for the same
    // position in the other.
    dia->limparDia();
    idsDia_.clear();
    // The blank first heading puts the names one place after the item columns: the first employee
    // has item column 0 but heading 1.
    QStringList cabecalho{QString()};
    for (const Recurso& r : recursos_)
        cabecalho << r.nome;
    dia->definirCabecalho(cabecalho);
    const QDate d = navegador->selectedDate();
    QStringList codigos;
    for (const Recurso& r : recursos_)
        codigos << r.codigo;
    // Slots are half hours, so 16 is 08:00. The view scrolls there unless an event starts earlier:
    // one at 07:30 is slot 15 and wins, while one at 10:00 is slot 20 and changes nothing.
    int primeira = 16;
    try {
        for (const EventoAgenda& e : eventosAgenda(core::frmmodulo().Conexao, QDateTime(d, QTime(0, 0)),
                                                   QDateTime(d.addDays(1), QTime(0, 0)), codigos)) {
            // An event with several employees is drawn once in the column of each one shown, and
            // its ID is then repeated in idsDia_. Employees left out by the filter are skipped.
            for (const QString& c : e.recursos) {
                const int coluna = int(codigos.indexOf(c));
                if (coluna < 0)
                    continue;
                ItemPlanner it;
                it.coluna = coluna;
                // The start is rounded down to its half hour: 09:45 gives 9 * 2 + 45 / 30 = 19,
                // the slot of 09:30.
                it.inicio = e.START_AGE.time().hour() * 2 + e.START_AGE.time().minute() / 30;
                // An event that runs past this day is cut at 23:59, which falls in slot 47, the
                // last of the day.
                const QTime fim = e.FINISH.date() > d ? QTime(23, 59) : e.FINISH.time();
                // The last slot is inclusive, so an end exactly on a half hour does not take the
                // slot it opens: 10:00 gives 20 - 1 = 19, but 10:10 gives 20. The max keeps an
                // event of no length, such as 10:00 to 10:00, one slot high.
                it.fim = std::max(it.inicio, (fim.hour() * 2 + fim.minute() / 30) - (fim.minute() % 30 == 0 ? 1 : 0));
                it.texto = e.CAPTION;
                it.fundo = QColor(0xd6, 0xe6, 0xf5);
                it.tamanho = 12;
                dia->adicionarItem(it);
                // Appended right after the item so that both lists keep the same order; the
                // itemAberto handler depends on it.
                idsDia_ << e.ID;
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
        // Seven days counted from the selected date, not from the start of its week.
        for (const EventoAgenda& e : eventosAgenda(core::frmmodulo().Conexao, QDateTime(d, QTime(0, 0)),
                                                   QDateTime(d.addDays(7), QTime(0, 0)), codigos)) {
            // Only names in the current filter are listed, so an event shared with a hidden
            // employee shows without that name.
            QStringList quem;
            for (const QString& c : e.recursos)
                if (nomes.contains(c))
                    quem << nomes.value(c);
            const int linha = linhaTempo->rowCount();
            linhaTempo->insertRow(linha);
            // The order must follow the column headings set in the constructor. Line breaks in the
            // message become spaces, to keep the text on one line.
            const QStringList valores{e.START_AGE.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      e.FINISH.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      quem.join(QStringLiteral(", ")), e.CAPTION, e.LOCATION,
                                      QString(e.MESSAGEM).replace(QLatin1Char('\n'), QLatin1Char(' '))};
            for (int c = 0; c < valores.size(); ++c)
                linhaTempo->setItem(linha, c, new QTableWidgetItem(valores[c]));
            // Possible only after the loop above has created the cell; the double click handler
            // reads the ID from here.
            linhaTempo->item(linha, 0)->setData(Qt::UserRole, e.ID);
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
    // Proposes the current full hour on the selected date and half an hour of length: at 14:45 the
    // fields show 14:00 and 14:30.
    const QDateTime inicioPadrao(navegador->selectedDate(), QTime(QTime::currentTime().hour(), 0));
    auto* inicio = new QDateTimeEdit(inicioPadrao);
    auto* fim = new QDateTimeEdit(inicioPadrao.addSecs(30 * 60));
    inicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    fim->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    auto* funcionario = new QComboBox;
    // Offers just the employees of the current filter; the code travels as item data and is what
    // the event stores.
    for (const Recurso& r : recursos_)
        funcionario->addItem(r.nome, r.codigo);
    auto* mensagem = new QPlainTextEdit;
    mensagem->setTabChangesFocus(true);
    auto* lembrete = new QCheckBox;
    lembrete->setChecked(true);
    auto* minutos = new QSpinBox;
    minutos->setRange(0, 7 * 24 * 60);
    minutos->setValue(15);
    // Unticking only disables the box; its minutes are still handed over with the event, beside
    // lembrete = false.
    connect(lembrete, &QCheckBox::toggled, minutos, &QWidget::setEnabled);
    auto* linhaLembrete = new QHBoxLayout;
    linhaLembrete->addWidget(lembrete);
    linhaLembrete->addWidget(minutos, 1);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* form = new QFormLayout(&d);
    const auto t = [this](const char* chave) { return textos_.value(QLatin1String(chave)); };
    form->addRow(t("Assunto"), assunto);
    form->addRow(t("Local"), local);
    form->addRow(t("Inicio"), inicio);
    form->addRow(t("Fim"), fim);
    form->addRow(t("Funcionario"), funcionario);
    form->addRow(t("Mensagem"), mensagem);
    form->addRow(t("Lembrete"), linhaLembrete);
    // Created at this point so that its three rows fall between the reminder and the buttons.
    CamposRecorrencia recorrencia(form, textos_);
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Capturing by reference works because exec() below keeps these locals alive for as long as
    // the button can be pressed. The dialog closes only after a successful save, so after a
    // refusal the typed values are still there to correct.
    connect(botoes, &QDialogButtonBox::accepted, &d, [&] {
        EventoAgenda e;
        e.CAPTION = assunto->text();
        e.LOCATION = local->text();
        e.START_AGE = inicio->dateTime();
        e.FINISH = fim->dateTime();
        e.MESSAGEM = mensagem->toPlainText();
        e.lembrete = lembrete->isChecked();
        e.minutosLembrete = minutos->value();
        e.recorrencia = recorrencia.valor();
        // With an empty list the index is -1 and the event goes to novoEventoAgenda without an
        // employee.
        if (funcionario->currentIndex() >= 0)
            e.recursos << funcionario->currentData().toString();
        if (tentar([&] { novoEventoAgenda(core::frmmodulo().Conexao, e); }))
            d.accept();
    });
    if (d.exec() == QDialog::Accepted)
        atualizar();
}

void Tfrmagenda::editarRecorrencia(qint64 id) {
    EventoAgenda lido;
    // The event is read again by its ID instead of being taken from the view; if that fails, the
    // message has been shown and no dialog opens.
    if (!tentar([&] { lido = eventoAgenda(core::frmmodulo().Conexao, id); }))
        return;
    const RecorrenciaAgenda atual = lido.recorrencia;
    const QString assunto = lido.CAPTION;
    QDialog d(this);
    d.setWindowTitle(textos_.value(QStringLiteral("EditarRecorrencia")) + QStringLiteral(" - ") + assunto);
    auto* form = new QFormLayout(&d);
    CamposRecorrencia campos(form, textos_);
    campos.definir(atual);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return;
    try {
        // The event as read before the dialog goes along with the new recurrence, so that a change
        // made elsewhere meanwhile can be told apart and reported as RegistroAlterado.
        alterarRecorrencia(core::frmmodulo().Conexao, lido, campos.valor());
    } catch (const core::RegistroAlterado& e) {
        // another workstation's change stays; the calendar shows it again
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        // Nothing is reloaded after a database error, unlike after RegistroAlterado, which falls
        // through to atualizar.
        return;
    }
    atualizar();
}

void Tfrmagenda::verificarLembretes() {
    QList<EventoAgenda> vencidos;
    try {
        vencidos = lembretesVencidos(core::frmmodulo().Conexao, QDateTime::currentDateTime(), codigosRecursos());
    } catch (const db::Erro&) {
        return;  // the next tick tries again; a database error here must not interrupt the user
    }
    if (vencidos.isEmpty()) {
        // The window may still be open from an earlier check, so its list is emptied; the pointer
        // is null until the window is first built.
        if (listaLembretes_)
            listaLembretes_->clear();
        return;
    }
    // Built at the first due reminder and reused afterwards. Closing it only hides it, and the
    // show() below brings it back at the next check that finds something due.
    if (!janelaLembretes_) {
        auto* j = new QDialog(this);
        j->setWindowTitle(textos_.value(QStringLiteral("Lembretes")));
        listaLembretes_ = new QListWidget;
        auto* dispensar = botao(textos_.value(QStringLiteral("Dispensar")));
        auto* adiar = botao(textos_.value(QStringLiteral("Adiar")));
        auto* l = new QVBoxLayout(j);
        l->addWidget(listaLembretes_);
        auto* b = new QHBoxLayout;
        b->addStretch(1);
        b->addWidget(adiar);
        b->addWidget(dispensar);
        l->addLayout(b);
        // Shared by both buttons, and copied into their slots because this local is gone by the
        // time they are pressed.
        const auto agir = [this](bool adiando) {
            const QListWidgetItem* it = listaLembretes_->currentItem();
            if (!it)
                return;
            // The ID is copied out first, since the new check at the end clears the list and
            // deletes the item.
            const qint64 id = it->data(Qt::UserRole).toLongLong();
            tentar([&] {
                if (adiando)
                    adiarLembrete(core::frmmodulo().Conexao, id, QDateTime::currentDateTime(), 5);
                else
                    dispensarLembrete(core::frmmodulo().Conexao, id, QDateTime::currentDateTime());
            });
            // Checks again at once, also after a failure, so the list shows what is really still
            // due.
            verificarLembretes();
        };
        connect(dispensar, &QPushButton::clicked, j, [agir] { agir(false); });
        connect(adiar, &QPushButton::clicked, j, [agir] { agir(true); });
        janelaLembretes_ = j;
    }
    listaLembretes_->clear();
    for (const EventoAgenda& e : vencidos) {
        auto* it = new QListWidgetItem(e.START_AGE.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral("  ")
                                       + e.CAPTION
                                       + (e.LOCATION.isEmpty() ? QString() : QStringLiteral(" - ") + e.LOCATION));
        it->setData(Qt::UserRole, e.ID);
        listaLembretes_->addItem(it);
    }
    // A current row lets the buttons act on the first reminder without a click; without one agir
    // does nothing.
    listaLembretes_->setCurrentRow(0);
    janelaLembretes_->show();
    janelaLembretes_->raise();
}

// Esc, the Sair button and the window's own close button all arrive here through reject, so
// leaving never discards changes. If confirming fails, the error is shown and the window closes
// all the same.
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
    // Goes through the button because the return to today lives in its handler; the other keys
    // call their methods directly. Esc is left to QDialog, which rejects.
    case Qt::Key_F11: bDia->click(); return;
    case Qt::Key_F10: mostrarLinhaTempo(); return;
    case Qt::Key_F9: minhaAgenda(); return;
    case Qt::Key_F8: todos(); return;
    case Qt::Key_F2: agendar(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace cadastros
