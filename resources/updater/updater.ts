<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TarvoUpdater</name>
    <message>
        <source>The update holds a file with an unusable name.</source>
        <translation>更新中有文件名不可用的文件。</translation>
    </message>
    <message>
        <source>The update holds an absolute path.</source>
        <translation>更新中含有绝对路径。</translation>
    </message>
    <message>
        <source>The update holds a path leading outside.</source>
        <translation>更新中含有指向外部的路径。</translation>
    </message>
    <message>
        <source>The update holds a link.</source>
        <translation>更新中含有链接。</translation>
    </message>
    <message>
        <source>7-Zip cannot be started.</source>
        <translation>无法启动 7-Zip。</translation>
    </message>
    <message>
        <source>TARVO 2 Version:</source>
        <translation>TARVO 2 版本：</translation>
    </message>
    <message>
        <source>Download...</source>
        <translation>下载中...</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>The update key &quot;update-key.pub&quot; is unusable.</source>
        <translation>更新密钥 &quot;update-key.pub&quot; 不可用。</translation>
    </message>
    <message>
        <source>The update key &quot;update-key.pub&quot; is missing.</source>
        <translation>缺少更新密钥 &quot;update-key.pub&quot;。</translation>
    </message>
    <message>
        <source>The update server must be this machine or use https.</source>
        <translation>更新服务器必须是本机或使用 https。</translation>
    </message>
    <message>
        <source>The archive cannot be written to %1.</source>
        <translation>无法将更新包写入 %1。</translation>
    </message>
    <message>
        <source>There is no room on the disk for the update in %1. Free some space there, then try again.</source>
        <translation>磁盘上没有空间存放 %1 中的更新。请在那里腾出一些空间，然后重试。</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>服务器返回 %1</translation>
    </message>
    <message>
        <source>the connection stalled</source>
        <translation>连接已停滞</translation>
    </message>
    <message>
        <source>the download was stopped</source>
        <translation>下载已停止</translation>
    </message>
    <message>
        <source>the connection was cut</source>
        <translation>连接已中断</translation>
    </message>
    <message>
        <source>The download was stopped.</source>
        <translation>下载已停止。</translation>
    </message>
    <message>
        <source>The download failed: %1.</source>
        <translation>下载失败：%1。</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>校验中...</translation>
    </message>
    <message>
        <source>The update&apos;s signature could not be downloaded: %1.</source>
        <translation>无法下载更新的签名：%1。</translation>
    </message>
    <message>
        <source>The downloaded archive cannot be read.</source>
        <translation>无法读取下载的更新包。</translation>
    </message>
    <message>
        <source>The update&apos;s signature does not match; it was not installed.</source>
        <translation>更新的签名不匹配，未安装。</translation>
    </message>
    <message>
        <source>Uncompressing...</source>
        <translation>解压中...</translation>
    </message>
    <message>
        <source>7-Zip (7z) was not found.</source>
        <translation>找不到 7-Zip (7z)。</translation>
    </message>
    <message>
        <source>No folder for unpacking can be made in %1.</source>
        <translation>无法在 %1 中创建解压文件夹。</translation>
    </message>
    <message>
        <source>7-Zip cannot read the archive (exit code %1).</source>
        <translation>7-Zip 无法读取更新包（退出码 %1）。</translation>
    </message>
    <message>
        <source>The update holds no files.</source>
        <translation>更新中没有文件。</translation>
    </message>
    <message>
        <source>7-Zip failed (exit code %1); nothing was installed.</source>
        <translation>7-Zip 解压失败（退出码 %1），未安装任何文件。</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>安装中...</translation>
    </message>
    <message>
        <source>Nothing was changed.</source>
        <translation>没有做任何更改。</translation>
    </message>
    <message>
        <source>The unpacked update is missing.</source>
        <translation>找不到解压后的更新。</translation>
    </message>
    <message>
        <source>The unpacked update holds a link.</source>
        <translation>解压后的更新中含有链接。</translation>
    </message>
    <message>
        <source>The unpacked update holds something other than files and folders.</source>
        <translation>解压后的更新中含有文件和文件夹以外的内容。</translation>
    </message>
    <message>
        <source>The unpacked update cannot be read.</source>
        <translation>无法读取解压后的更新。</translation>
    </message>
    <message>
        <source>A file is in the way of the folder %1.</source>
        <translation>文件夹 %1 的位置上已有一个文件。</translation>
    </message>
    <message>
        <source>The folder %1 is a link or another account&apos;s folder, where the update places no file.</source>
        <translation>文件夹 %1 是一个链接或属于另一个账户，更新不会在其中放置文件。</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>无法创建文件夹 %1。</translation>
    </message>
    <message>
        <source>A folder is in the way of the file %1.</source>
        <translation>文件 %1 的位置上已有一个文件夹。</translation>
    </message>
    <message>
        <source>The file %1 cannot be written.</source>
        <translation>无法写入文件 %1。</translation>
    </message>
    <message>
        <source>The file %1 cannot be replaced.</source>
        <translation>无法替换文件 %1。</translation>
    </message>
    <message>
        <source>Another install into the application folder is running.</source>
        <translation>另一个安装正在写入程序文件夹。</translation>
    </message>
    <message>
        <source>The install cannot be recorded in the application folder.</source>
        <translation>无法在程序文件夹中记录安装过程。</translation>
    </message>
    <message>
        <source>The update holds a file named like the installer&apos;s own files: %1.</source>
        <translation>更新中有与安装程序自身文件同名的文件：%1。</translation>
    </message>
    <message>
        <source>The update&apos;s signature carries no version; it was not installed.</source>
        <translation>更新的签名不含版本号，未安装。</translation>
    </message>
    <message>
        <source>The update carries no valid version; it was not installed.</source>
        <translation>更新不含有效的版本号，未安装。</translation>
    </message>
    <message>
        <source>The installed version in &quot;%1&quot; cannot be read; the update was not installed.</source>
        <translation>无法读取“%1”中的已安装版本，未安装更新。</translation>
    </message>
    <message>
        <source>The update is version %1, not newer than the installed version %2; it was not installed.</source>
        <translation>更新的版本 %1 不比已安装的版本 %2 新，未安装。</translation>
    </message>
    <message>
        <source>Another update is already running; start again when it has finished.</source>
        <translation>已有另一个更新正在进行；请在它完成后再开始。</translation>
    </message>
    <message>
        <source>The update is larger than %1; its download was stopped and removed.</source>
        <translation>更新大于 %1；已停止下载并删除。</translation>
    </message>
    <message>
        <source>An update of %1 was cut short and cannot be finished: the folder cannot be written.</source>
        <translation>%1 的更新中途中断，无法完成：该文件夹无法写入。</translation>
    </message>
    <message>
        <source>the server sent it encoded (%1)</source>
        <translation>服务器以编码形式（%1）发送了它</translation>
    </message>
    <message>
        <source>the server sent it encoded</source>
        <translation>服务器以编码形式发送了它</translation>
    </message>
    <message>
        <source>the server&apos;s answer could not be read</source>
        <translation>无法读取服务器的应答</translation>
    </message>
    <message>
        <source>the server&apos;s certificate was refused</source>
        <translation>服务器的证书未被接受</translation>
    </message>
    <message>
        <source>the server&apos;s certificate was refused (%1)</source>
        <translation>服务器的证书未被接受（%1）</translation>
    </message>
    <message>
        <source>The copy of the archive made for 7-Zip differs from the checked download; nothing was installed.</source>
        <translation>为 7-Zip 制作的压缩包副本与已校验的下载不一致；未安装任何内容。</translation>
    </message>
    <message>
        <source>The application folder %1 cannot be written.</source>
        <translation>无法写入程序文件夹 %1。</translation>
    </message>
    <message>
        <source>the copy cannot be written into %1</source>
        <translation>无法将副本写入 %1</translation>
    </message>
    <message>
        <source>there is no room on the disk for the copy in %1; free some space there, then try again</source>
        <translation>磁盘上没有空间在 %1 中存放副本；请在那里腾出一些空间，然后重试</translation>
    </message>
    <message>
        <source>the downloaded archive cannot be read (%1)</source>
        <translation>无法读取已下载的压缩包（%1）</translation>
    </message>
    <message>
        <source>another account</source>
        <translation>其他帐户</translation>
    </message>
    <message>
        <source>Another account (%1) is updating %2; start again when it has finished.</source>
        <translation>另一个帐户（%1）正在更新 %2；请在其完成后重新开始。</translation>
    </message>
    <message>
        <source>The lock file %1 was left by the account %2, which is not updating this folder now; starting TARVO once as %2 clears it. Then start again.</source>
        <translation>锁文件 %1 是帐户 %2 留下的，该帐户当前未在更新此文件夹；以 %2 的身份启动一次 TARVO 即可清除它。然后重新开始。</translation>
    </message>
    <message>
        <source>The lock file %1 belongs to the account %2, which may be updating this folder; start again when it has finished.</source>
        <translation>锁文件 %1 属于帐户 %2，该帐户可能正在更新此文件夹；请在其完成后重新开始。</translation>
    </message>
    <message>
        <source>The lock file %1 is a link, a folder or a file others may open, not a lock of this program; remove it and start again.</source>
        <translation>锁文件 %1 是链接、文件夹或其他人可以打开的文件，不是本程序的锁；请删除它后重新开始。</translation>
    </message>
    <message>
        <source>The archive cannot be copied for 7-Zip: %1.</source>
        <translation>无法为 7-Zip 复制压缩包：%1。</translation>
    </message>
</context>
</TS>
