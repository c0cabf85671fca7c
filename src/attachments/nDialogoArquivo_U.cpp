#include "nDialogoArquivo_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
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
#include <QMessageBox>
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

// A file or folder whose name Qt cannot decode, or any entry of a folder Qt cannot reach.
struct TnEntradaGuardada {
    QString Nome; // with the kept bytes: what the OS layer opens
    QString Legivel;
    bool Pasta = false;
    qint64 Tamanho = 0;
    QDateTime Modificado;
};

// A folder shown by a view with the rows Qt cannot give it: in a folder Qt reads, those of the
// names it cannot decode, after its own rows; in a folder it cannot reach (its name, or that of a
// folder above it, is not UTF-8), every row.
struct TnPastaGuardada {
    QPersistentModelIndex Fonte; // Qt's folder; none for one it cannot reach
    TnPastaGuardada* Pai = nullptr; // for a folder Qt cannot reach: the folder that lists it
    QString Nome; // for a folder Qt cannot reach: its name in Pai, kept bytes and all
    QString Caminho;
    std::vector<TnEntradaGuardada> Entradas;
};

// ATodas: every entry, not only the names Qt leaves out.
std::vector<TnEntradaGuardada> ListarGuardados(const QString& APasta, bool ATodas)
{
    std::vector<TnEntradaGuardada> entradas;
    for (const os::DirectoryEntry& entrada : os::listDirectory(nTextoOs::ParaOs(APasta))) {
        if (!(entrada.isFile || entrada.isDirectory) || !(ATodas || os::hasKeptBytes(entrada.name)))
            continue;
        entradas.push_back({nTextoOs::DeOs(entrada.name), nTextoOs::DeOs(os::readableName(entrada.name)),
                            entrada.isDirectory, entrada.size, QDateTime::fromMSecsSinceEpoch(entrada.modifiedMs)});
    }
    return entradas;
}

bool TemGuardados(const QString& ACaminho) { return os::hasKeptBytes(nTextoOs::ParaOs(ACaminho)); }

QString NaPasta(const QString& APasta, const QString& ANome)
{
    return APasta.endsWith(QLatin1Char('/')) ? APasta + ANome : APasta + QLatin1Char('/') + ANome;
}

// The folder above, by the text alone: a name with kept bytes cannot be asked of Qt.
QString PastaAcima(const QString& ACaminho)
{
    const qsizetype corte = ACaminho.lastIndexOf(QLatin1Char('/'));
    return corte <= 0 ? QStringLiteral("/") : ACaminho.left(corte);
}

// Folders first, then by the readable name; equal readable names by their bytes.
bool AntesDe(const TnEntradaGuardada& a, const TnEntradaGuardada& b)
{
    if (a.Pasta != b.Pasta)
        return a.Pasta;
    if (const int ordem = QString::localeAwareCompare(a.Legivel, b.Legivel))
        return ordem < 0;
    return a.Nome < b.Nome;
}

} // namespace

// Qt's folder model with the rows Qt cannot give added: each shown folder's undecodable names
// after its own rows, and below such a folder a tree of rows of its own. Those rows have no source
// index: the dialog handles choosing and entering them itself.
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
            // A folder's names are read again whenever Qt has read the folder again.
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
        const int posicao = AIndice.row() - Base(pasta);
        return posicao >= 0 && posicao < int(pasta->Entradas.size()) ? &pasta->Entradas[std::size_t(posicao)] : nullptr;
    }
    QString CaminhoDa(const QModelIndex& AIndice) const
    {
        const TnEntradaGuardada* entrada = Entrada(AIndice);
        return entrada ? NaPasta(PastaDoIndice(AIndice)->Caminho, entrada->Nome) : QString();
    }

    // The row of a folder by its path, kept bytes and all; none when it is not there (any more).
    QModelIndex IndiceDoCaminho(const QString& ACaminho) const
    {
        if (!Fonte())
            return QModelIndex();
        if (!TemGuardados(ACaminho))
            return mapFromSource(Fonte()->index(ACaminho));
        // The folders down to the first name with kept bytes are Qt's; from there on only these rows.
        QStringList abaixo;
        QString pasta = ACaminho;
        while (TemGuardados(pasta) && pasta != PastaAcima(pasta)) {
            const QString acima = PastaAcima(pasta);
            abaixo.prepend(pasta.mid(acima.size() + (acima.endsWith(QLatin1Char('/')) ? 0 : 1)));
            pasta = acima;
        }
        TnPastaGuardada* atual = PastaDaFonte(Fonte()->index(pasta));
        QModelIndex linha;
        for (const QString& nome : std::as_const(abaixo)) {
            if (!atual)
                return QModelIndex();
            linha = LinhaDe(atual, nome);
            atual = PastaDaLinha(linha);
        }
        return linha;
    }

    // Lists again every shown folder Qt reads at APasta (every shown folder without it), with the
    // filters the dialog has now.
    void Atualizar(const QString& APasta = QString())
    {
        Podar();
        // Reading one may add or drop others: by their addresses, each still there when its turn comes.
        std::vector<const TnPastaGuardada*> pastas;
        for (const auto& pasta : FPastas)
            if (APasta.isEmpty() || (!pasta->Pai && QDir(APasta) == QDir(pasta->Caminho)))
                pastas.push_back(pasta.get());
        for (const TnPastaGuardada* pasta : pastas)
            for (const auto& viva : FPastas)
                if (viva.get() == pasta)
                    Reler(viva.get());
    }
    // Lists again the folder of the row, as a view shows it on entering.
    void Atualizar(const QModelIndex& ALinha)
    {
        if (TnPastaGuardada* pasta = PastaDaLinha(ALinha))
            Reler(pasta);
    }

    // QAbstractItemModel interface:
    int rowCount(const QModelIndex& APai) const override
    {
        if (APai.column() > 0)
            return 0;
        if (PastaDoIndice(APai)) {
            const TnPastaGuardada* pasta = PastaDaLinha(APai);
            return pasta ? int(pasta->Entradas.size()) : 0;
        }
        const QModelIndex fontePai = mapToSource(APai);
        const TnPastaGuardada* pasta = PastaDaFonte(fontePai);
        return sourceModel()->rowCount(fontePai) + (pasta ? int(pasta->Entradas.size()) : 0);
    }
    QModelIndex index(int ALinha, int AColuna, const QModelIndex& APai) const override
    {
        if (ALinha < 0 || AColuna < 0 || AColuna >= columnCount(APai))
            return QModelIndex();
        if (PastaDoIndice(APai)) {
            TnPastaGuardada* pasta = PastaDaLinha(APai);
            return pasta && ALinha < int(pasta->Entradas.size()) ? createIndex(ALinha, AColuna, pasta) : QModelIndex();
        }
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
            return IndiceDa(pasta);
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
        if (PastaDoIndice(APai)) {
            const TnEntradaGuardada* entrada = Entrada(APai);
            return entrada && entrada->Pasta && APai.column() == 0;
        }
        return QIdentityProxyModel::hasChildren(APai);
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
        if (const TnEntradaGuardada* entrada = Entrada(AIndice))
            return entrada->Pasta ? Qt::ItemIsSelectable | Qt::ItemIsEnabled
                                  : Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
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
                return Fonte()->iconProvider()->icon(entrada->Pasta ? QAbstractFileIconProvider::Folder
                                                                    : QAbstractFileIconProvider::File);
            break;
        case 1:
            if (APapel == Qt::DisplayRole)
                return entrada->Pasta ? QString() : QLocale::system().formattedDataSize(entrada->Tamanho);
            if (APapel == Qt::TextAlignmentRole)
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case 2:
            if (APapel == Qt::DisplayRole)
                // The words Qt's own rows show.
                return entrada->Pasta
                    ? QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms")
                    : QMimeDatabase().mimeTypeForFile(entrada->Legivel, QMimeDatabase::MatchExtension).comment();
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
    // Where the added rows of a folder begin.
    int Base(const TnPastaGuardada* APasta) const { return APasta->Pai ? 0 : sourceModel()->rowCount(APasta->Fonte); }

    TnPastaGuardada* PastaDoIndice(const QModelIndex& AIndice) const
    {
        if (!AIndice.isValid() || AIndice.model() != this)
            return nullptr;
        for (const auto& pasta : FPastas)
            if (pasta.get() == AIndice.internalPointer())
                return pasta.get();
        return nullptr;
    }
    // The folder's own row; none once it is gone.
    QModelIndex IndiceDa(const TnPastaGuardada* APasta) const
    {
        return APasta->Pai ? LinhaDe(APasta->Pai, APasta->Nome) : mapFromSource(APasta->Fonte);
    }
    QModelIndex LinhaDe(const TnPastaGuardada* APasta, const QString& ANome) const
    {
        for (std::size_t i = 0; i < APasta->Entradas.size(); ++i)
            if (APasta->Entradas[i].Pasta && APasta->Entradas[i].Nome == ANome)
                return createIndex(Base(APasta) + int(i), 0, APasta);
        return QModelIndex();
    }
    // The added names of a folder Qt reads, read the first time a view shows the folder.
    TnPastaGuardada* PastaDaFonte(const QModelIndex& AFontePai) const
    {
        if (!AFontePai.isValid() || AFontePai.column() != 0 || !Fonte())
            return nullptr;
        for (const auto& pasta : FPastas)
            if (!pasta->Pai && pasta->Fonte == AFontePai)
                return pasta.get();
        if (!Fonte()->isDir(AFontePai))
            return nullptr;
        auto pasta = std::make_unique<TnPastaGuardada>();
        pasta->Fonte = AFontePai;
        pasta->Caminho = Fonte()->filePath(AFontePai);
        pasta->Entradas = Filtrar(ListarGuardados(pasta->Caminho, false));
        FPastas.push_back(std::move(pasta));
        return FPastas.back().get();
    }
    // The entries of the folder of an added row, read the first time a view asks for them.
    TnPastaGuardada* PastaDaLinha(const QModelIndex& ALinha) const
    {
        const TnEntradaGuardada* entrada = Entrada(ALinha);
        if (!entrada || !entrada->Pasta || ALinha.column() != 0)
            return nullptr;
        TnPastaGuardada* pai = PastaDoIndice(ALinha);
        for (const auto& pasta : FPastas)
            if (pasta->Pai == pai && pasta->Nome == entrada->Nome)
                return pasta.get();
        auto pasta = std::make_unique<TnPastaGuardada>();
        pasta->Pai = pai;
        pasta->Nome = entrada->Nome;
        pasta->Caminho = NaPasta(pai->Caminho, entrada->Nome);
        pasta->Entradas = Filtrar(ListarGuardados(pasta->Caminho, true));
        FPastas.push_back(std::move(pasta));
        return FPastas.back().get();
    }

    // Brings a folder's added rows up to what it holds now, row by row, so that the rows still
    // there keep their indexes: a view shown in one of them stays there.
    void Reler(TnPastaGuardada* APasta)
    {
        std::vector<TnEntradaGuardada> novas = Filtrar(ListarGuardados(APasta->Caminho, APasta->Pai != nullptr));
        const QModelIndex pai = IndiceDa(APasta);
        if (APasta->Pai && !pai.isValid())
            return;
        const int base = Base(APasta);
        const auto mesma = [](const TnEntradaGuardada& a, const TnEntradaGuardada& b) {
            return a.Nome == b.Nome && a.Pasta == b.Pasta;
        };
        auto& entradas = APasta->Entradas;
        for (int i = int(entradas.size()) - 1; i >= 0; --i) {
            const auto& velha = entradas[std::size_t(i)];
            if (std::none_of(novas.begin(), novas.end(), [&](const auto& nova) { return mesma(nova, velha); })) {
                beginRemoveRows(pai, base + i, base + i);
                entradas.erase(entradas.begin() + i);
                endRemoveRows();
            }
        }
        // Both in the same order, the rows left are among the new ones in that order.
        for (std::size_t i = 0; i < novas.size(); ++i) {
            const int linha = base + int(i);
            if (i < entradas.size() && mesma(entradas[i], novas[i])) {
                if (entradas[i].Tamanho != novas[i].Tamanho || entradas[i].Modificado != novas[i].Modificado) {
                    entradas[i] = novas[i];
                    emit dataChanged(index(linha, 0, pai), index(linha, columnCount(pai) - 1, pai));
                }
                continue;
            }
            beginInsertRows(pai, linha, linha);
            entradas.insert(entradas.begin() + std::ptrdiff_t(i), novas[i]);
            endInsertRows();
        }
        Podar();
    }
    // Drops the folders that are no longer there, and those below them.
    void Podar()
    {
        std::vector<const TnPastaGuardada*> idas;
        for (const auto& pasta : FPastas)
            if (pasta->Pai ? !LinhaDe(pasta->Pai, pasta->Nome).isValid() : !pasta->Fonte.isValid())
                idas.push_back(pasta.get());
        for (bool mais = !idas.empty(); mais;) {
            mais = false;
            for (const auto& pasta : FPastas)
                if (pasta->Pai && std::count(idas.begin(), idas.end(), pasta->Pai)
                    && !std::count(idas.begin(), idas.end(), pasta.get())) {
                    idas.push_back(pasta.get());
                    mais = true;
                }
        }
        std::erase_if(FPastas,
                      [&](const auto& pasta) { return std::count(idas.begin(), idas.end(), pasta.get()) > 0; });
    }
    // The dialog's filters, as Qt applies them to its own rows: hidden names, and the name patterns
    // for files.
    std::vector<TnEntradaGuardada> Filtrar(std::vector<TnEntradaGuardada> AEntradas) const
    {
        const QDir::Filters filtro = Fonte()->filter();
        QList<QRegularExpression> padroes;
        for (const QString& padrao : Fonte()->nameFilters())
            padroes << QRegularExpression(QRegularExpression::wildcardToRegularExpression(padrao),
                                          QRegularExpression::CaseInsensitiveOption);
        std::erase_if(AEntradas, [&](const TnEntradaGuardada& entrada) {
            if (!(filtro & (entrada.Pasta ? QDir::Dirs | QDir::AllDirs : QDir::Files)))
                return true;
            if (!(filtro & QDir::Hidden) && entrada.Legivel.startsWith(QLatin1Char('.')))
                return true;
            if (entrada.Pasta && (filtro & QDir::AllDirs))
                return false;
            return !padroes.isEmpty() && std::none_of(padroes.begin(), padroes.end(), [&](const auto& padrao) {
                return padrao.match(entrada.Legivel).hasMatch();
            });
        });
        std::sort(AEntradas.begin(), AEntradas.end(), AntesDe);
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
    FSubir = findChild<QAbstractButton*>(QStringLiteral("toParentButton"));
    FVoltarBotao = findChild<QAbstractButton*>(QStringLiteral("backButton"));
    FNovaPasta = findChild<QAbstractButton*>(QStringLiteral("newFolderButton"));
    if (!FNome || FVistas.isEmpty() || !FModelo->Fonte() || !FSubir || !FVoltarBotao || !FNovaPasta) {
        // Not the dialog this was made for: it stays as Qt has it.
        setProxyModel(nullptr);
        FModelo = nullptr;
        return;
    }
    // Qt takes a row without a source for a folder: these handlers come after its own, and choosing
    // or entering one of the added rows does not reach it.
    connect(FNome, &QLineEdit::textChanged, this, [this] { AtualizarBotaoAbrir(); });
    FNome->installEventFilter(this);
    for (QAbstractItemView* vista : std::as_const(FVistas)) {
        vista->installEventFilter(this);
        vista->viewport()->installEventFilter(this);
    }
    FSubir->installEventFilter(this);
    FVoltarBotao->installEventFilter(this);
    // Its Ctrl+Up, beside the buttons' own shortcuts.
    FSubirAcao = findChild<QAction*>(QStringLiteral("qt_goto_parent_action"));
    if (FSubirAcao)
        FSubirAcao->installEventFilter(this);
    QItemSelectionModel* selecao = FVistas.first()->selectionModel();
    connect(selecao, &QItemSelectionModel::selectionChanged, this, [this] { SelecaoMudou(); });
    // Qt's completion of a typed name selects rows but never moves the current one: the current row
    // is the one the user went to.
    connect(selecao, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& AAtual) {
        if (AAtual.isValid())
            Lembrar(AAtual);
        AtualizarBotaoAbrir();
    });
    // Qt sorts its rows again as it reads a folder: the added rows lose their indexes, also the one
    // a view shows as its folder.
    connect(FModelo, &QAbstractItemModel::layoutChanged, this, [this] {
        ManterPasta();
        SelecionarLembrado();
    });
    connect(FModelo, &QAbstractItemModel::rowsRemoved, this, [this] { ManterPasta(); });
    connect(FModelo, &QAbstractItemModel::modelReset, this, [this] { ManterPasta(); });
    // Qt went to a folder of its own.
    connect(FModelo->Fonte(), &QFileSystemModel::rootPathChanged, this, [this] { DeixarGuardada(); });
    // Entering the folder Qt shows already, from the places or the look-in box, leaves Qt where it
    // was: this dialog goes there.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& APasta) {
        if (!FGuardada.isEmpty())
            IrPara(APasta);
    });
}

QString TnDialogoArquivo::ArquivoEscolhido() const
{
    if (!FEscolhido.isEmpty())
        return FEscolhido;
    return selectedFiles().value(0);
}

void TnDialogoArquivo::accept()
{
    const TnAlvo alvo = Alvo();
    if (alvo.Pasta) {
        Entrar(alvo.Caminho);
        return;
    }
    if (!alvo.Caminho.isEmpty()) {
        // Qt's own acceptance would look the name up as text and find nothing.
        FEscolhido = alvo.Caminho;
        done(QDialog::Accepted);
        return;
    }
    const QString texto = FModelo ? FNome->text() : QString();
    if (!FGuardada.isEmpty() && !QDir::isAbsolutePath(texto)) {
        // Qt would look the name up in the folder it shows itself, not in this one.
        if (!texto.isEmpty())
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nFile not found.\nPlease verify the "
                                                 "correct file name was given.")
                                     .arg(texto));
        return;
    }
    FEscolhido.clear();
    QFileDialog::accept();
}

TnDialogoArquivo::TnAlvo TnDialogoArquivo::Alvo() const
{
    if (!FModelo)
        return {};
    // A folder picked and Open pressed: Qt enters its own folders the same way, whatever the field
    // still holds (typing a name drops the selection).
    const QModelIndexList linhas = FVistas.first()->selectionModel()->selectedRows();
    if (linhas.size() == 1)
        if (const TnEntradaGuardada* entrada = FModelo->Entrada(linhas.first()); entrada && entrada->Pasta)
            return {FModelo->CaminhoDa(linhas.first()), true};
    const QString texto = FNome->text();
    if (texto.isEmpty())
        return {};
    if (texto == QLatin1String("..") && !FGuardada.isEmpty())
        return {PastaAcima(FGuardada), true};
    // The added row the user went to last, while the field shows its name and the folder is still
    // its own: even beside a file of Qt's that reads the same.
    if (!FIrPara.Nome.isEmpty() && FIrPara.Legivel == texto && FIrPara.Pasta == PastaMostrada())
        return {NaPasta(FIrPara.Pasta, FIrPara.Nome), FIrPara.EhPasta};
    // Typed: each name as it stands where Qt knows it, else the listed name that reads so.
    const QString caminho = QDir::cleanPath(QDir::isAbsolutePath(texto) ? texto : NaPasta(PastaMostrada(), texto));
    const QStringList partes = caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString achado = QStringLiteral("/");
    bool guardado = false;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const bool ultimo = i == partes.size() - 1;
        const QString exato = NaPasta(achado, partes[i]);
        if (os::pathExists(nTextoOs::ParaOs(exato))) {
            achado = exato;
            continue;
        }
        QStringList nomes{partes[i]};
        if (ultimo && !defaultSuffix().isEmpty() && QFileInfo(partes[i]).suffix().isEmpty())
            nomes << partes[i] + QLatin1Char('.') + defaultSuffix();
        const std::vector<TnEntradaGuardada> entradas = ListarGuardados(achado, true);
        const auto nome = std::find_first_of(entradas.begin(), entradas.end(), nomes.begin(), nomes.end(),
                                             [&](const TnEntradaGuardada& entrada, const QString& procurado) {
                                                 return entrada.Legivel == procurado && (ultimo || entrada.Pasta);
                                             });
        if (nome == entradas.end())
            return {};
        achado = NaPasta(achado, nome->Nome);
        guardado = true;
    }
    const bool pasta = os::directoryExists(nTextoOs::ParaOs(achado));
    // A path Qt can spell is Qt's to choose, or to enter unless this dialog shows its own folder.
    if (!guardado && !TemGuardados(achado) && (!pasta || FGuardada.isEmpty()))
        return {};
    return {achado, pasta};
}

void TnDialogoArquivo::Entrar(const QString& ACaminho)
{
    if (TemGuardados(ACaminho))
        FVoltar << PastaMostrada();
    IrPara(ACaminho);
}

void TnDialogoArquivo::IrPara(const QString& ACaminho)
{
    // Gone meanwhile: the nearest folder above that is still there.
    QString caminho = ACaminho;
    QModelIndex raiz;
    while (TemGuardados(caminho) && !(raiz = FModelo->IndiceDoCaminho(caminho)).isValid())
        caminho = PastaAcima(caminho);
    if (!TemGuardados(caminho)) {
        // A folder Qt reads: Qt shows it, unless it shows it already behind this one.
        if (QDir(caminho) != QDir(FModelo->Fonte()->rootPath())) {
            setDirectory(caminho);
            return;
        }
        DeixarGuardada();
        MostrarRaiz(FModelo->IndiceDoCaminho(FModelo->Fonte()->rootPath()));
        // The look-in box made anew for Qt's folder.
        setHistory(history());
        return;
    }
    if (FGuardada.isEmpty()) {
        // Qt's completion and new folder work in the folder Qt shows, not in this one.
        FCompletar = FNome->completer();
        FNome->setCompleter(nullptr);
        FNovaPastaHabilitada = FNovaPasta->isEnabled();
    }
    FGuardada = caminho;
    FNovaPasta->setEnabled(false);
    FModelo->Atualizar(raiz);
    MostrarRaiz(FModelo->IndiceDoCaminho(caminho));
    // Qt's look-in box names its own folder; until Qt shows another, it names this one.
    if (auto* onde = findChild<QComboBox*>(QStringLiteral("lookInCombo")); onde && onde->currentIndex() >= 0)
        onde->setItemText(onde->currentIndex(), nTextoOs::DeOs(os::readableName(nTextoOs::ParaOs(caminho))));
}

void TnDialogoArquivo::MostrarRaiz(const QModelIndex& ARaiz)
{
    FVistas.first()->selectionModel()->clear();
    for (QAbstractItemView* vista : std::as_const(FVistas))
        vista->setRootIndex(ARaiz);
    FNome->clear();
}

void TnDialogoArquivo::DeixarGuardada()
{
    if (FGuardada.isEmpty())
        return;
    FGuardada.clear();
    FVoltar.clear();
    FNome->setCompleter(FCompletar);
    FNovaPasta->setEnabled(FNovaPastaHabilitada);
}

void TnDialogoArquivo::Subir()
{
    if (!FGuardada.isEmpty())
        IrPara(PastaAcima(FGuardada));
}

void TnDialogoArquivo::Voltar()
{
    if (FVoltar.isEmpty())
        Subir();
    else
        IrPara(FVoltar.takeLast());
}

void TnDialogoArquivo::ManterPasta()
{
    if (FGuardada.isEmpty())
        return;
    const QModelIndex raiz = FModelo->IndiceDoCaminho(FGuardada);
    if (!raiz.isValid()) {
        IrPara(PastaAcima(FGuardada));
        return;
    }
    for (QAbstractItemView* vista : std::as_const(FVistas))
        if (vista->rootIndex() != raiz)
            vista->setRootIndex(raiz);
}

void TnDialogoArquivo::EscolherGuardado(const QModelIndex& AIndice)
{
    const TnEntradaGuardada* entrada = FModelo->Entrada(AIndice);
    if (!entrada)
        return;
    if (entrada->Pasta) {
        Entrar(FModelo->CaminhoDa(AIndice));
        return;
    }
    Lembrar(AIndice);
    FNome->setText(entrada->Legivel);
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
            // As Qt does with its own folders, a folder leaves the field as it is.
            if (!entrada->Pasta)
                FNome->setText(entrada->Legivel);
        }
    AtualizarBotaoAbrir();
}

QString TnDialogoArquivo::PastaMostrada() const
{
    if (!FGuardada.isEmpty())
        return FGuardada;
    return FModelo->Fonte()->filePath(FModelo->mapToSource(FVistas.first()->rootIndex()));
}

void TnDialogoArquivo::Lembrar(const QModelIndex& AIndice)
{
    const TnEntradaGuardada* entrada = FModelo->Entrada(AIndice);
    FIrPara = entrada ? TnLembrado{PastaMostrada(), entrada->Nome, entrada->Legivel, entrada->Pasta} : TnLembrado();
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
    const bool alvo = !Alvo().Caminho.isEmpty();
    // In a folder of this dialog's own, Qt judges the name in its folder: only this judgement holds,
    // but for a full path, which Qt judges well.
    if (!alvo && (FGuardada.isEmpty() || QDir::isAbsolutePath(FNome->text())))
        return;
    if (auto* botoes = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        if (QPushButton* abrir = botoes->button(QDialogButtonBox::Open))
            abrir->setEnabled(alvo);
}

bool TnDialogoArquivo::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (!FModelo)
        return QFileDialog::eventFilter(AObjeto, AEvento);
    const auto* teclado = AEvento->type() == QEvent::KeyPress ? dynamic_cast<QKeyEvent*>(AEvento) : nullptr;
    const bool tecla = teclado && (teclado->key() == Qt::Key_Return || teclado->key() == Qt::Key_Enter);
    if (!FGuardada.isEmpty() && AObjeto && (AObjeto == FSubir || AObjeto == FSubirAcao || AObjeto == FVoltarBotao)) {
        // Qt would go up from, or back to, a folder of its own: the button is this dialog's here.
        const auto* mouse = dynamic_cast<QMouseEvent*>(AEvento);
        const bool clique = mouse && mouse->button() == Qt::LeftButton
            && (AEvento->type() == QEvent::MouseButtonPress || AEvento->type() == QEvent::MouseButtonDblClick);
        const bool espaco = teclado && (teclado->key() == Qt::Key_Space || teclado->key() == Qt::Key_Select);
        if (!clique && !espaco && AEvento->type() != QEvent::Shortcut)
            return QFileDialog::eventFilter(AObjeto, AEvento);
        if (AObjeto != FVoltarBotao)
            Subir();
        else
            Voltar();
        return true;
    }
    if (AObjeto == FNome && tecla && (!FGuardada.isEmpty() || !Alvo().Caminho.isEmpty())) {
        accept();
        return true;
    }
    for (QAbstractItemView* vista : std::as_const(FVistas)) {
        if (AObjeto == vista && teclado) {
            if (tecla && FModelo->Entrada(vista->currentIndex())) {
                EscolherGuardado(vista->currentIndex());
                return true;
            }
            if (!FGuardada.isEmpty() && teclado->key() == Qt::Key_Backspace) {
                Subir();
                return true;
            }
            if (!FGuardada.isEmpty()
                && (teclado->key() == Qt::Key_Back
                    || (teclado->key() == Qt::Key_Left && teclado->modifiers() == Qt::AltModifier))) {
                Voltar();
                return true;
            }
        }
        if (AObjeto != vista->viewport())
            continue;
        // Its New Folder and Rename would act in the folder Qt shows behind this one.
        if (AEvento->type() == QEvent::ContextMenu && !FGuardada.isEmpty())
            return true;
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
            EscolherGuardado(alvo);
            return true;
        }
    }
    return QFileDialog::eventFilter(AObjeto, AEvento);
}

void TnDialogoArquivo::done(int AResultado)
{
    // Qt keeps the folder a view shows in its history: only one of its own.
    if (FModelo && !FGuardada.isEmpty()) {
        DeixarGuardada();
        const QModelIndex raiz = FModelo->IndiceDoCaminho(FModelo->Fonte()->rootPath());
        for (QAbstractItemView* vista : std::as_const(FVistas))
            vista->setRootIndex(raiz);
    }
    QFileDialog::done(AResultado);
}

void TnDialogoArquivo::showEvent(QShowEvent* AEvento)
{
    // The name filters are set once the dialog is built: the folders already read follow them now.
    if (FModelo)
        FModelo->Atualizar();
    QFileDialog::showEvent(AEvento);
}
