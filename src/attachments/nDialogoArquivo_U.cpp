#include "nDialogoArquivo_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A file whose name Qt cannot decode.
struct TnEntradaGuardada {
    QString Nome; // with the kept bytes: what the OS layer opens
    QString Legivel;
    qint64 Tamanho = 0;
    QDateTime Modificado;
};

// A folder shown by a view, with its files of that kind, placed after the files Qt lists.
struct TnPastaGuardada {
    QPersistentModelIndex Fonte;
    QString Caminho;
    std::vector<TnEntradaGuardada> Entradas;
};

std::vector<TnEntradaGuardada> ListarGuardados(const QString& APasta)
{
    std::vector<TnEntradaGuardada> entradas;
    for (const os::DirectoryEntry& entrada : os::listDirectory(nTextoOs::ParaOs(APasta))) {
        if (!entrada.isFile || !os::hasKeptBytes(entrada.name))
            continue;
        entradas.push_back({nTextoOs::DeOs(entrada.name), nTextoOs::DeOs(os::readableName(entrada.name)), entrada.size,
                            QDateTime::fromMSecsSinceEpoch(entrada.modifiedMs)});
    }
    return entradas;
}

QString NaPasta(const QString& APasta, const QString& ANome)
{
    return APasta.endsWith(QLatin1Char('/')) ? APasta + ANome : APasta + QLatin1Char('/') + ANome;
}

} // namespace

// Qt's folder model with each shown folder's undecodable files added after its own rows. Those
// rows have no source index: the dialog handles choosing them itself.
class TnModeloNomesGuardados : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The dialog gives it only its folder model.
    QFileSystemModel* Fonte() const { return qobject_cast<QFileSystemModel*>(sourceModel()); }

    void setSourceModel(QAbstractItemModel* AFonte) override
    {
        QIdentityProxyModel::setSourceModel(AFonte);
        FPastas.clear();
        if (auto* fonte = qobject_cast<QFileSystemModel*>(AFonte)) {
            // A folder's files are read again whenever Qt has read the folder again.
            connect(fonte, &QFileSystemModel::directoryLoaded, this,
                    [this](const QString& APasta) { Atualizar(APasta); });
            connect(fonte, &QAbstractItemModel::modelAboutToBeReset, this, [this] { FPastas.clear(); });
        }
    }

    // The entry of one of the added rows; null for Qt's own.
    const TnEntradaGuardada* Entrada(const QModelIndex& AIndice) const
    {
        const TnPastaGuardada* pasta = PastaDoIndice(AIndice);
        if (!pasta)
            return nullptr;
        const int posicao = AIndice.row() - sourceModel()->rowCount(pasta->Fonte);
        return posicao >= 0 && posicao < int(pasta->Entradas.size()) ? &pasta->Entradas[std::size_t(posicao)] : nullptr;
    }
    QString CaminhoDa(const QModelIndex& AIndice) const
    {
        const TnEntradaGuardada* entrada = Entrada(AIndice);
        return entrada ? NaPasta(PastaDoIndice(AIndice)->Caminho, entrada->Nome) : QString();
    }

    // Lists the shown folder again (every one without APasta), with the filters the dialog has now.
    void Atualizar(const QString& APasta = QString())
    {
        std::erase_if(FPastas, [](const auto& pasta) { return !pasta->Fonte.isValid(); });
        for (const auto& pasta : FPastas) {
            if (!APasta.isEmpty() && QDir(APasta) != QDir(pasta->Caminho))
                continue;
            std::vector<TnEntradaGuardada> novas = Filtrar(ListarGuardados(pasta->Caminho));
            const bool iguais =
                std::equal(novas.begin(), novas.end(), pasta->Entradas.begin(), pasta->Entradas.end(),
                           [](const auto& a, const auto& b) {
                               return a.Nome == b.Nome && a.Tamanho == b.Tamanho && a.Modificado == b.Modificado;
                           });
            if (iguais)
                continue;
            const QModelIndex pai = mapFromSource(pasta->Fonte);
            const int inicio = sourceModel()->rowCount(pasta->Fonte);
            if (!pasta->Entradas.empty()) {
                beginRemoveRows(pai, inicio, inicio + int(pasta->Entradas.size()) - 1);
                pasta->Entradas.clear();
                endRemoveRows();
            }
            if (!novas.empty()) {
                beginInsertRows(pai, inicio, inicio + int(novas.size()) - 1);
                pasta->Entradas = std::move(novas);
                endInsertRows();
            }
        }
    }

    // QAbstractItemModel interface:
    int rowCount(const QModelIndex& APai) const override
    {
        if (PastaDoIndice(APai) || APai.column() > 0)
            return 0;
        const QModelIndex fontePai = mapToSource(APai);
        const TnPastaGuardada* pasta = PastaDaFonte(fontePai);
        return sourceModel()->rowCount(fontePai) + (pasta ? int(pasta->Entradas.size()) : 0);
    }
    QModelIndex index(int ALinha, int AColuna, const QModelIndex& APai) const override
    {
        if (ALinha < 0 || AColuna < 0 || AColuna >= columnCount(APai) || PastaDoIndice(APai))
            return QModelIndex();
        const QModelIndex fontePai = mapToSource(APai);
        const int proprias = sourceModel()->rowCount(fontePai);
        if (ALinha < proprias)
            return QIdentityProxyModel::index(ALinha, AColuna, APai);
        TnPastaGuardada* pasta = PastaDaFonte(fontePai);
        if (!pasta || ALinha - proprias >= int(pasta->Entradas.size()))
            return QModelIndex();
        return createIndex(ALinha, AColuna, pasta);
    }
    QModelIndex parent(const QModelIndex& AFilho) const override
    {
        if (const TnPastaGuardada* pasta = PastaDoIndice(AFilho))
            return mapFromSource(pasta->Fonte);
        return QIdentityProxyModel::parent(AFilho);
    }
    QModelIndex sibling(int ALinha, int AColuna, const QModelIndex& AIndice) const override
    {
        return index(ALinha, AColuna, parent(AIndice));
    }
    QModelIndex mapToSource(const QModelIndex& AIndice) const override
    {
        return PastaDoIndice(AIndice) ? QModelIndex() : QIdentityProxyModel::mapToSource(AIndice);
    }
    bool hasChildren(const QModelIndex& APai) const override
    {
        return !PastaDoIndice(APai) && QIdentityProxyModel::hasChildren(APai);
    }
    bool canFetchMore(const QModelIndex& APai) const override
    {
        return !PastaDoIndice(APai) && QIdentityProxyModel::canFetchMore(APai);
    }
    void fetchMore(const QModelIndex& APai) override
    {
        if (!PastaDoIndice(APai))
            QIdentityProxyModel::fetchMore(APai);
    }
    Qt::ItemFlags flags(const QModelIndex& AIndice) const override
    {
        if (Entrada(AIndice))
            return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        return QIdentityProxyModel::flags(AIndice);
    }
    QVariant data(const QModelIndex& AIndice, int APapel) const override
    {
        const TnEntradaGuardada* entrada = Entrada(AIndice);
        if (!entrada)
            return QIdentityProxyModel::data(AIndice, APapel);
        if (APapel == QFileSystemModel::FilePathRole)
            return CaminhoDa(AIndice);
        if (APapel == QFileSystemModel::FileNameRole)
            return entrada->Legivel;
        // The columns of Qt's folder model: name, size, type, date.
        switch (AIndice.column()) {
        case 0:
            if (APapel == Qt::DisplayRole || APapel == Qt::EditRole || APapel == Qt::ToolTipRole)
                return entrada->Legivel;
            if (APapel == Qt::DecorationRole && Fonte()->iconProvider())
                return Fonte()->iconProvider()->icon(QAbstractFileIconProvider::File);
            break;
        case 1:
            if (APapel == Qt::DisplayRole)
                return QLocale::system().formattedDataSize(entrada->Tamanho);
            if (APapel == Qt::TextAlignmentRole)
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case 2:
            if (APapel == Qt::DisplayRole)
                return QMimeDatabase().mimeTypeForFile(entrada->Legivel, QMimeDatabase::MatchExtension).comment();
            break;
        case 3:
            if (APapel == Qt::DisplayRole)
                return QLocale::system().toString(entrada->Modificado, QLocale::ShortFormat);
            break;
        default: break;
        }
        return QVariant();
    }

private:
    TnPastaGuardada* PastaDoIndice(const QModelIndex& AIndice) const
    {
        if (!AIndice.isValid() || AIndice.model() != this)
            return nullptr;
        for (const auto& pasta : FPastas)
            if (pasta.get() == AIndice.internalPointer())
                return pasta.get();
        return nullptr;
    }
    // The folder's added files, read the first time a view shows the folder.
    TnPastaGuardada* PastaDaFonte(const QModelIndex& AFontePai) const
    {
        if (!AFontePai.isValid() || AFontePai.column() != 0 || !Fonte())
            return nullptr;
        for (const auto& pasta : FPastas)
            if (pasta->Fonte == AFontePai)
                return pasta.get();
        if (!Fonte()->isDir(AFontePai))
            return nullptr;
        auto pasta = std::make_unique<TnPastaGuardada>();
        pasta->Fonte = AFontePai;
        pasta->Caminho = Fonte()->filePath(AFontePai);
        pasta->Entradas = Filtrar(ListarGuardados(pasta->Caminho));
        FPastas.push_back(std::move(pasta));
        return FPastas.back().get();
    }
    // The dialog's filters, as Qt applies them to its own rows: hidden files and the name patterns.
    std::vector<TnEntradaGuardada> Filtrar(std::vector<TnEntradaGuardada> AEntradas) const
    {
        const QDir::Filters filtro = Fonte()->filter();
        QList<QRegularExpression> padroes;
        for (const QString& padrao : Fonte()->nameFilters())
            padroes << QRegularExpression(QRegularExpression::wildcardToRegularExpression(padrao),
                                          QRegularExpression::CaseInsensitiveOption);
        std::erase_if(AEntradas, [&](const TnEntradaGuardada& entrada) {
            if (!(filtro & QDir::Files))
                return true;
            if (!(filtro & QDir::Hidden) && entrada.Legivel.startsWith(QLatin1Char('.')))
                return true;
            return !padroes.isEmpty() && std::none_of(padroes.begin(), padroes.end(), [&](const auto& padrao) {
                return padrao.match(entrada.Legivel).hasMatch();
            });
        });
        std::sort(AEntradas.begin(), AEntradas.end(),
                  [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.Legivel, b.Legivel) < 0; });
        return AEntradas;
    }

    mutable std::vector<std::unique_ptr<TnPastaGuardada>> FPastas;
};

TnDialogoArquivo::TnDialogoArquivo(QWidget* ADono, const QString& ATitulo)
    : QFileDialog(ADono, ATitulo)
{
    if (!os::fileNamesAreBytes())
        return;
    // The system's own dialog would hand the path over as text, which cannot hold such a name.
    setOption(QFileDialog::DontUseNativeDialog);
    FModelo = new TnModeloNomesGuardados(this);
    setProxyModel(FModelo);

    FNome = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    for (const char* nome : {"listView", "treeView"})
        if (auto* vista = findChild<QAbstractItemView*>(QLatin1String(nome)))
            FVistas << vista;
    if (!FNome || FVistas.isEmpty() || !FModelo->Fonte()) {
        // Not the dialog this was made for: it stays as Qt has it.
        setProxyModel(nullptr);
        FModelo = nullptr;
        return;
    }
    // Qt takes a row without a source for a folder: these handlers come after its own, and choosing
    // one of the added files does not reach it.
    connect(FNome, &QLineEdit::textChanged, this, [this] { AtualizarBotaoAbrir(); });
    FNome->installEventFilter(this);
    for (QAbstractItemView* vista : std::as_const(FVistas)) {
        vista->installEventFilter(this);
        vista->viewport()->installEventFilter(this);
    }
    QItemSelectionModel* selecao = FVistas.first()->selectionModel();
    connect(selecao, &QItemSelectionModel::selectionChanged, this, [this] { SelecaoMudou(); });
    // Qt's completion of a typed name selects rows but never moves the current one: the current row
    // is the one the user went to.
    connect(selecao, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& AAtual) {
        if (AAtual.isValid())
            Lembrar(AAtual);
        AtualizarBotaoAbrir();
    });
    // Qt sorts its rows again as it reads the folder, and the added rows lose their selection.
    connect(FModelo, &QAbstractItemModel::layoutChanged, this, [this] { SelecionarLembrado(); });
}

QString TnDialogoArquivo::ArquivoEscolhido() const
{
    if (!FEscolhido.isEmpty())
        return FEscolhido;
    return selectedFiles().value(0);
}

void TnDialogoArquivo::accept()
{
    const QString guardado = ArquivoGuardado();
    if (guardado.isEmpty()) {
        FEscolhido.clear();
        QFileDialog::accept();
        return;
    }
    // Qt's own acceptance would look the name up as text and find nothing.
    FEscolhido = guardado;
    done(QDialog::Accepted);
}

QString TnDialogoArquivo::ArquivoGuardado() const
{
    if (!FModelo)
        return QString();
    const QString texto = FNome->text();
    if (texto.isEmpty())
        return QString();
    // The added row the user went to last, while the field shows its name and the folder is still
    // its own: even beside a file of Qt's that reads the same.
    if (!FIrPara.Nome.isEmpty() && FIrPara.Legivel == texto && FIrPara.Pasta == PastaMostrada())
        return NaPasta(FIrPara.Pasta, FIrPara.Nome);
    // Typed: a file that Qt knows by that name is Qt's to choose.
    const QString caminho = directory().absoluteFilePath(texto);
    if (QFileInfo::exists(caminho))
        return QString();
    const QFileInfo digitado(caminho);
    QStringList nomes{digitado.fileName()};
    if (!defaultSuffix().isEmpty() && digitado.suffix().isEmpty())
        nomes << digitado.fileName() + QLatin1Char('.') + defaultSuffix();
    const std::vector<TnEntradaGuardada> entradas = ListarGuardados(digitado.absolutePath());
    for (const QString& nome : nomes)
        for (const TnEntradaGuardada& entrada : entradas)
            if (entrada.Legivel == nome)
                return NaPasta(digitado.absolutePath(), entrada.Nome);
    return QString();
}

void TnDialogoArquivo::EscolherGuardado()
{
    if (!ArquivoGuardado().isEmpty())
        accept();
}

void TnDialogoArquivo::SelecaoMudou()
{
    // Qt fills the name field only for its own files. Its completion of a typed name selects only
    // those, so this never overwrites what the user types.
    const QModelIndexList linhas = FVistas.first()->selectionModel()->selectedRows();
    if (linhas.size() == 1)
        if (const TnEntradaGuardada* entrada = FModelo->Entrada(linhas.first())) {
            Lembrar(linhas.first());
            FNome->setText(entrada->Legivel);
        }
    AtualizarBotaoAbrir();
}

QString TnDialogoArquivo::PastaMostrada() const
{
    return FModelo->Fonte()->filePath(FModelo->mapToSource(FVistas.first()->rootIndex()));
}

void TnDialogoArquivo::Lembrar(const QModelIndex& AIndice)
{
    const TnEntradaGuardada* entrada = FModelo->Entrada(AIndice);
    FIrPara = entrada ? TnLembrado{PastaMostrada(), entrada->Nome, entrada->Legivel} : TnLembrado();
}

void TnDialogoArquivo::SelecionarLembrado()
{
    if (FIrPara.Nome.isEmpty() || FIrPara.Pasta != PastaMostrada())
        return;
    const QModelIndex raiz = FVistas.first()->rootIndex();
    for (int i = FModelo->rowCount(raiz) - 1; i >= 0; --i) {
        const QModelIndex linha = FModelo->index(i, 0, raiz);
        const TnEntradaGuardada* entrada = FModelo->Entrada(linha);
        if (!entrada)
            break;
        if (entrada->Nome == FIrPara.Nome) {
            FVistas.first()->selectionModel()->setCurrentIndex(
                linha, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    }
}

void TnDialogoArquivo::AtualizarBotaoAbrir()
{
    if (ArquivoGuardado().isEmpty())
        return;
    if (auto* botoes = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        if (QPushButton* abrir = botoes->button(QDialogButtonBox::Open))
            abrir->setEnabled(true);
}

bool TnDialogoArquivo::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (!FModelo)
        return QFileDialog::eventFilter(AObjeto, AEvento);
    const auto tecla = [AEvento] {
        const auto* teclado = AEvento->type() == QEvent::KeyPress ? dynamic_cast<QKeyEvent*>(AEvento) : nullptr;
        return teclado && (teclado->key() == Qt::Key_Return || teclado->key() == Qt::Key_Enter);
    };
    if (AObjeto == FNome && tecla() && !ArquivoGuardado().isEmpty()) {
        EscolherGuardado();
        return true;
    }
    for (QAbstractItemView* vista : std::as_const(FVistas)) {
        if (AObjeto == vista && tecla() && FModelo->Entrada(vista->currentIndex())) {
            Lembrar(vista->currentIndex());
            FNome->setText(FModelo->Entrada(vista->currentIndex())->Legivel);
            EscolherGuardado();
            return true;
        }
        if (AObjeto != vista->viewport())
            continue;
        const bool duplo = AEvento->type() == QEvent::MouseButtonDblClick;
        const bool simples = AEvento->type() == QEvent::MouseButtonRelease
            && vista->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, vista);
        const auto* mouse = duplo || simples ? dynamic_cast<QMouseEvent*>(AEvento) : nullptr;
        if (!mouse)
            continue;
        const QModelIndex alvo = vista->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && FModelo->Entrada(alvo)) {
            vista->selectionModel()->setCurrentIndex(alvo,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            Lembrar(alvo);
            FNome->setText(FModelo->Entrada(alvo)->Legivel);
            EscolherGuardado();
            return true;
        }
    }
    return QFileDialog::eventFilter(AObjeto, AEvento);
}

void TnDialogoArquivo::showEvent(QShowEvent* AEvento)
{
    // The name filters are set once the dialog is built: the folders already read follow them now.
    if (FModelo)
        FModelo->Atualizar();
    QFileDialog::showEvent(AEvento);
}
